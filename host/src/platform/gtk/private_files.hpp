#pragma once
// What the host keeps for the user (settings, the web view's cookies and caches) is the
// user's alone from the moment it is created.

#include "platform/platform.hpp"

#include <sys/types.h>

#include <string>

namespace varnel::gtk {

// Sets the file-creation mask to 077. The mask is per process and inherited by the web
// view's helper processes (the network process writes the cookie file), so this must run
// before GTK, WebKit or any thread starts. Returns the mask the user started the host with.
mode_t make_new_files_private();

// Creates `path` and its missing parents 0700. A folder of the host's that an earlier
// version left open to others is closed to them; a link in its place is refused.
Result<void> make_private_folder(const std::string& path);

}  // namespace varnel::gtk
