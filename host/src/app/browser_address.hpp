#pragma once
// Which addresses a window the page opens may hand to the user's default browser: web
// addresses only, so a page can never make the desktop run a file or another scheme's
// handler.
#include <string_view>

namespace varnel {

// An absolute http or https address with a host, free of spaces and control characters.
[[nodiscard]] bool opens_in_default_browser(std::string_view address);

}  // namespace varnel
