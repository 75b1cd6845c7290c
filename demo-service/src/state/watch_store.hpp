#pragma once
// The security posture the console reads once after sign-in, and the VarnelDNS switch.
#include <nlohmann/json.hpp>

#include <chrono>

namespace vt::demo {

class watch_store {
public:
  nlohmann::json posture(std::chrono::system_clock::time_point now) const;
  bool varneldns_enabled() const { return true; }
};
}  // namespace vt::demo
