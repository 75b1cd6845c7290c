#pragma once
// The hub's client-to-server methods, one table entry per name. Later features add
// their methods here without touching the protocol code.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vt::demo {

// Who is on the other end of a hub connection, from the access token it connected with.
struct hub_principal {
  std::string subject;
  std::string role;
  std::string name;
};

struct hub_call {
  const std::string& connection_id;
  const hub_principal& caller;
  const nlohmann::json& arguments;  // an array with exactly the method's arity
};

// A failure whose text reaches the caller; the completion carries it after a prefix
// naming the method.
struct hub_method_error {
  std::string message;
};

// A value, or json() discarded for methods that return nothing.
using hub_method_result = std::expected<nlohmann::json, hub_method_error>;

// A refusal the caller receives as the method's error text.
inline hub_method_result refused(const std::string& text) { return std::unexpected(hub_method_error{text}); }

using hub_method_handler = std::function<hub_method_result(const hub_call&)>;

struct hub_method {
  std::size_t arity = 0;
  hub_method_handler handler;
};

class hub_method_table {
public:
  // Registering a name twice is a programming error: throws std::logic_error.
  void add(std::string name, std::size_t arity, hub_method_handler handler);
  const hub_method* find(std::string_view name) const;
  std::size_t size() const { return m_methods.size(); }

private:
  std::map<std::string, hub_method, std::less<>> m_methods;
};

}  // namespace vt::demo
