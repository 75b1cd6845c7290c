#pragma once
// Where the host may fetch a file from the service: only a plain absolute path on the
// origin the host was built with. The page names the path; it never names the origin, so
// the bearer token that goes with the request cannot be carried elsewhere.
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace varnel {

// The origin joined with `path`. Refused: anything but "/..." ("//host", "http:...",
// "@host"), backslashes, dot segments (also percent-encoded), encoded slashes, a
// fragment, white space, control and non-ASCII characters, bad escapes, and any address
// whose scheme, host or port then differ from the origin's.
Result<std::string> service_address(std::string_view origin, std::string_view path);

// Whether an absolute address (a redirect's target) has the origin's scheme, host and port.
bool on_origin(std::string_view origin, std::string_view address);

}  // namespace varnel
