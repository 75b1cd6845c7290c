/*
 * Builds the text of the autostart desktop entry. The executable is first quoted as an Exec
 * argument, then the whole Exec value gets string escaping, so backslashes added by quoting are
 * doubled again.
 */
#include "desktop_entry.hpp"

#include <string_view>

namespace varnel::gtk {

std::string quote_exec_argument(const std::string& argument) {
  constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is quoted too, so it becomes "" and still counts as one argument. /opt/a b
  // becomes "/opt/a b" in quotes.
  const bool needs_quotes = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
  std::string out;
  if (needs_quotes) out += '"';
  for (char c : argument) {
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    // '%' is doubled whether or not the argument is quoted: 50% becomes 50%%.
    if (c == '%') out += '%';
    out += c;
  }
  if (needs_quotes) out += '"';
  return out;
}

std::string escape_string_value(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  // Only the first character is checked: a leading space becomes \s, and inner spaces stay as they
  // are.
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
  return out;
}

std::string autostart_entry_text(const std::string& name, const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         escape_string_value(name) +
         "\n"
         "Exec=" +
         escape_string_value(quote_exec_argument(executable) + " --minimized") +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace varnel::gtk
