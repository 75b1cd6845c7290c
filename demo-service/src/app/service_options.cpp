/*
 * Turns the command line into service_options. Each option is matched by name and takes its value
 * either after '=' or from the next argument. Numeric values are checked against their range. An
 * unknown option or a bad value ends parsing with an error text, and --help ends it with the usage
 * text as the error. Paths not given on the command line are searched for around the executable's
 * tree.
 */
#include "app/service_options.hpp"

#include <charconv>
#include <string_view>
#include <system_error>

namespace vt::demo {
namespace {
// Accepts only a full match, because from_chars must consume every character. So '80x' fails, an
// empty text fails, and a value outside T's range fails, such as '70000' for an unsigned short
// port.
template <class T> bool parse_number(std::string_view text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && p == text.data() + text.size();
}

// Splits on commas, trims leading spaces and trailing spaces or slashes from each item, and drops
// empty items. For example, ' x/ ,,y' yields 'x' and 'y'.
std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    auto comma = text.find(',');
    auto item = text.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '/')) item.remove_suffix(1);
    if (!item.empty()) out.emplace_back(item);
    // The last item, with no comma after it, ends the loop here. A trailing comma instead leaves
    // text empty, and the loop test ends it.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// The repository's file for a relative default: next to the executable's tree
// (build/bin/.. /..), else the working directory.
std::filesystem::path find_default(const std::filesystem::path& exe_dir, const std::filesystem::path& rel) {
  std::error_code ec;
  // Tries the parents of exe_dir in this order, then the working directory; the first path that
  // exists wins and is made canonical. If none exists, rel is returned unchanged and resolves
  // against the working directory when opened.
  for (auto base : {exe_dir / ".." / "..", exe_dir / "..", exe_dir / ".." / ".." / "..",
                    std::filesystem::current_path(ec)}) {
    auto p = base / rel;
    if (std::filesystem::exists(p, ec)) return std::filesystem::weakly_canonical(p, ec);
  }
  return rel;
}
}  // namespace

std::string usage_text() {
  return "usage: varnel-demo-service [options]\n"
         "  --address ADDR        address to listen on (default 127.0.0.1)\n"
         "  --port N              port (default 5080; 0 picks a free one)\n"
         "  --origins A,B         page origins admitted with credentials\n"
         "                        (default: the service's own origin and varnelteam://localhost)\n"
         "  --seed N              seed of the generated data (default 20240611)\n"
         "  --fleet-size N        number of workstations, 1..5000 (default 40)\n"
         "  --test-control        enable the /__test/ control API\n"
         "  --no-simulation       keep the fleet still (no generated status changes)\n"
         "  --ui-dir DIR          folder of the built console (default <repo>/build/ui)\n"
         "  --settings FILE       settings file (default <repo>/demo-service/settings.json)\n"
         "  --threads N           I/O threads (default 1)\n"
         "  --access-token-seconds N   access token lifetime (default 900)\n"
         "  --refresh-token-seconds N  refresh cookie lifetime (default 1209600)\n";
}

std::expected<service_options, std::string> parse_options(int argc, const char* const* argv,
                                                          const std::filesystem::path& exe_dir) {
  service_options o;
  bool ui_given = false, settings_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool has_value = false;
    // Only arguments starting with '--' can carry '=value', and arg keeps just the name. So
    // '--port=0' and '--port 0' are handled alike.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    // Uses the inline value if one was given. Otherwise it consumes the next argument by advancing
    // i, so that argument is not read again as an option.
    auto need = [&]() -> std::expected<std::string_view, std::string> {
      if (has_value) return value;
      if (i + 1 >= argc) return std::unexpected("option " + std::string{arg} + " needs a value");
      return std::string_view{argv[++i]};
    };
    auto bad = [&](std::string_view v) {
      return std::unexpected("invalid value for " + std::string{arg} + ": " + std::string{v});
    };
    // Returns at once, ignoring any later arguments.
    if (arg == "--help" || arg == "-h") return std::unexpected(usage_text());
    if (arg == "--test-control") {
      o.test_control = true;
    } else if (arg == "--no-simulation") {
      o.simulate = false;
    } else if (arg == "--address" || arg == "--port" || arg == "--origins" || arg == "--seed" ||
               arg == "--fleet-size" || arg == "--ui-dir" || arg == "--settings" || arg == "--threads" ||
               arg == "--access-token-seconds" || arg == "--refresh-token-seconds") {
      auto v = need();
      if (!v) return std::unexpected(v.error());
      if (arg == "--address")
        o.address = std::string{*v};
      else if (arg == "--port") {
        if (!parse_number(*v, o.port)) return bad(*v);
      } else if (arg == "--origins")
        o.origins = split_list(*v);
      else if (arg == "--seed") {
        if (!parse_number(*v, o.seed)) return bad(*v);
      } else if (arg == "--fleet-size") {
        // from_chars rejects a leading '-' for this unsigned field, so a negative size fails
        // before the 1..5000 range check.
        if (!parse_number(*v, o.fleet_size) || o.fleet_size < 1 || o.fleet_size > 5000) return bad(*v);
      } else if (arg == "--ui-dir") {
        o.ui_dir = std::string{*v};
        ui_given = true;
      } else if (arg == "--settings") {
        o.settings_path = std::string{*v};
        settings_given = true;
      } else if (arg == "--threads") {
        // Accepts 1 to 64 I/O threads.
        if (!parse_number(*v, o.threads) || o.threads < 1 || o.threads > 64) return bad(*v);
      } else {
        long long secs = 0;
        // One branch serves both lifetimes. The value must be at least one second, and the field
        // it fills is chosen by the option's name.
        if (!parse_number(*v, secs) || secs < 1) return bad(*v);
        (arg == "--access-token-seconds" ? o.access_token_lifetime : o.refresh_token_lifetime) =
            std::chrono::seconds(secs);
      }
    } else {
      return std::unexpected("unknown option " + std::string{arg} + "\n" + usage_text());
    }
  }
  // Defaults are resolved only after every argument is read, so a path given with --ui-dir or
  // --settings is never searched for or replaced.
  if (!ui_given) o.ui_dir = find_default(exe_dir, "build/ui");
  if (!settings_given) o.settings_path = find_default(exe_dir, "demo-service/settings.json");
  return o;
}
}  // namespace vt::demo
