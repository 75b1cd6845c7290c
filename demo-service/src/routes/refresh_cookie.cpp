/*
 * Writes the administrator's refresh cookie into a response under a fixed name and path; its value
 * comes from the session store, or is empty when the cookie is cleared.
 */
#include "routes/refresh_cookie.hpp"

#include "http/cookies.hpp"

namespace vt::demo {

void set_refresh_cookie(response& res, const std::string& value, std::chrono::seconds max_age,
                        bool cross_site) {
  res.insert(http::field::set_cookie,
             set_cookie_header({std::string{refresh_cookie}, value, std::string{refresh_cookie_path}, max_age,
                                cross_site}));
}

void clear_refresh_cookie(response& res, bool cross_site) {
  // An empty value with a zero max age asks the browser to drop the cookie under the same name and
  // path.
  set_refresh_cookie(res, "", std::chrono::seconds{0}, cross_site);
}

void issue_refresh_cookie(response& res, service_state& state, const std::string& admin_id,
                          std::chrono::system_clock::time_point now, bool cross_site) {
  // The value and the cookie's max age both come from the same admin session store.
  set_refresh_cookie(res, state.admin_sessions.issue(admin_id, now), state.admin_sessions.lifetime(),
                     cross_site);
}
}  // namespace vt::demo
