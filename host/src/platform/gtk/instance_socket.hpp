#pragma once
// Where the single-instance socket lives.

#include "platform/platform.hpp"

#include <string>

namespace varnel::gtk {

// The per-user folder that holds the socket: $XDG_RUNTIME_DIR when it is a private folder
// of this user, else /tmp/varnelteam-<uid> (created 0700); a folder that another user owns
// or that others can open is refused.
Result<std::string> instance_dir();

}  // namespace varnel::gtk
