#include "routes/fleet_support.hpp"

#include "http/character_count.hpp"
#include "routes/kit/whole_number.hpp"

#include <algorithm>
#include <charconv>

namespace vt::demo {

bool is_tailscale_address(std::string_view text) {
  int parts[4];
  std::size_t count = 0, start = 0;
  while (true) {
    auto dot = text.find('.', start);
    auto piece = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The count == 4 test comes before parts is written, so a fifth piece is refused instead of
    // being stored past the array.
    if (count == 4 || piece.empty() || piece.size() > 3) return false;
    auto v = whole_number(piece, {0, 255});
    if (!v) return false;
    parts[count++] = static_cast<int>(*v);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return count == 4 && parts[0] == 100 && parts[1] >= 64 && parts[1] <= 127;
}

std::expected<vm_record, std::string> read_registration(const json& body) {
  struct field {
    const char* key;
    const char* label;
    std::size_t max;
    std::string* target;
  };
  vm_record vm;
  // Each entry names the body key, the label used in messages, the largest character count and the
  // record field it fills.
  const field fields[] = {{"name", "VM name", 64, &vm.name},
                          {"employeeName", "employee name", 120, &vm.employee_name},
                          {"department", "department", 80, &vm.department},
                          {"operatingSystem", "operating system", 80, &vm.operating_system},
                          {"tailscaleAddress", "Tailscale IP", 64, &vm.tailscale_address},
                          {"agentVersion", "agent version", 32, &vm.agent_version}};
  for (const auto& f : fields) {
    auto it = body.find(f.key);
    // A key that is absent or null leaves its field empty; the required-field checks below then
    // refuse a missing name, employee name or address.
    if (it == body.end() || it->is_null()) {
      *f.target = {};
      continue;
    }
    if (!it->is_string()) return std::unexpected(std::string{"\""} + f.key + "\" must be a text.");
    *f.target = trim_spaces(it->get<std::string>());
    // Counts characters, not bytes, on the trimmed text; an empty result means the text is not
    // valid UTF-8.
    const auto length = count_characters(*f.target);
    if (!length) return std::unexpected("The " + std::string{f.label} + " is not valid UTF-8 text.");
    if (*length > f.max)
      return std::unexpected("The " + std::string{f.label} + " may be at most " + std::to_string(f.max) +
                             " characters long.");
  }
  // The required fields are checked only after every field has been read, so a type error in a
  // later field is reported before a missing name.
  if (vm.name.empty()) return std::unexpected(std::string{"The VM name is required."});
  if (vm.employee_name.empty()) return std::unexpected(std::string{"The employee name is required."});
  if (vm.tailscale_address.empty()) return std::unexpected(std::string{"The Tailscale IP is required."});
  if (!is_tailscale_address(vm.tailscale_address))
    return std::unexpected("The Tailscale IP " + vm.tailscale_address +
                           " is outside the Tailscale range 100.64.0.0/10 (100.64.0.0 – 100.127.255.255).");

  std::vector<vm_display> displays;
  if (auto it = body.find("displays"); it != body.end() && !it->is_null()) {
    if (!it->is_array()) return std::unexpected(std::string{"\"displays\" must be a list."});
    if (it->size() > 16) return std::unexpected(std::string{"A machine may list at most 16 displays."});
    int index = 0;
    for (const auto& d : *it) {
      if (!d.is_object()) return std::unexpected(std::string{"Each display must be an object."});
      vm_display disp;
      // index is incremented before the defaults are built, so the display with display_index 0
      // gets the number 1 in its default id and friendly name.
      disp.display_index = index++;
      disp.id = d.contains("id") && d["id"].is_string() ? d["id"].get<std::string>()
                                                        : "\\\\.\\DISPLAY" + std::to_string(index);
      disp.friendly_name = d.contains("friendlyName") && d["friendlyName"].is_string()
                               ? d["friendlyName"].get<std::string>()
                               : "Display " + std::to_string(index);
      auto dim = [&](const char* key) {
        // A missing or non-integer width or height becomes 0, and other values are clamped: 20000
        // becomes 16384 and -5 becomes 0.
        return d.contains(key) && d[key].is_number_integer() ? std::clamp(d[key].get<int>(), 0, 16384) : 0;
      };
      disp.width = dim("width");
      disp.height = dim("height");
      displays.push_back(std::move(disp));
    }
  }
  vm.displays = std::move(displays);
  // Every new record starts as Connecting and NotEnrolled.
  vm.status = "Connecting";
  vm.enrollment_state = "NotEnrolled";
  return vm;
}

// The actor is the caller's claims subject. source_address stays unset when the remote address is
// empty.
void record_audit(service_state& state, const route_call& call, std::string event_type,
                  std::optional<std::string> vm_id, std::string result, std::optional<std::string> metadata) {
  audit_event e;
  e.when = call.rr.now;
  e.event_type = std::move(event_type);
  e.actor_id = call.who.claims.sub;
  e.vm_id = std::move(vm_id);
  if (!call.rr.remote_address.empty()) e.source_address = call.rr.remote_address;
  e.result = std::move(result);
  e.metadata = std::move(metadata);
  state.audit.append(std::move(e));
}

}  // namespace vt::demo
