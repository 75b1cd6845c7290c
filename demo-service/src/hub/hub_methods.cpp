/*
 * Holds hub methods by name: add throws std::logic_error on an empty name, an empty handler or a
 * repeated name, and find returns a pointer to the entry or null.
 */
#include "hub/hub_methods.hpp"

#include <stdexcept>

namespace vt::demo {

void hub_method_table::add(std::string name, std::size_t arity, hub_method_handler handler) {
  if (name.empty() || !handler) throw std::logic_error("a hub method needs a name and a handler");
  auto [it, inserted] = m_methods.try_emplace(std::move(name), hub_method{arity, std::move(handler)});
  if (!inserted) throw std::logic_error("hub method registered twice: " + it->first);
}

const hub_method* hub_method_table::find(std::string_view name) const {
  auto it = m_methods.find(name);
  return it == m_methods.end() ? nullptr : &it->second;
}

}  // namespace vt::demo
