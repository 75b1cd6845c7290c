#pragma once
// Who the host is and where its page lives: the one definition that the start-up, the
// archive, the backends and the page's policy all read.
#include <string_view>

namespace varnel {

inline constexpr std::string_view k_product_name = "VarnelTeam";
inline constexpr std::string_view k_product_version = "0.1.0";
// Names the running instance and the per-user folders (settings, web data, caches).
inline constexpr std::string_view k_app_id = "com.varnelpro.screenmonitor";

// The page's own origin, served from the assets inside the executable.
inline constexpr std::string_view k_page_scheme = "varnelteam";
inline constexpr std::string_view k_page_origin = "varnelteam://localhost";
// The origin the page sends host commands to.
inline constexpr std::string_view k_bridge_scheme = "vt-ipc";
inline constexpr std::string_view k_bridge_origin = "vt-ipc://localhost";

}  // namespace varnel
