#pragma once
// Writing the per-user XDG autostart entry (Desktop Entry Specification 1.5).

#include <string>

namespace varnel::gtk {

// One argument of an Exec key: quoted when it holds a reserved character, and with
// "%" written as "%%" so that it is never taken for a field code.
std::string quote_exec_argument(const std::string& argument);

// A value of type string: backslash, newline, tab and carriage return escaped.
std::string escape_string_value(const std::string& value);

// The whole entry that starts `executable` with "--minimized" at login.
std::string autostart_entry_text(const std::string& name, const std::string& executable);

}  // namespace varnel::gtk
