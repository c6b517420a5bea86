// A value or an error text. Handlers return these; nothing throws across the bridge.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace varno::shell {

// Holds either a value or an error text, so that failures travel as return values. A function
// returns its value or fail(...), both of which convert implicitly, and the caller tests the
// result before reading the matching side.
struct error {
  std::string text;
};

inline error fail(std::string text) { return error{std::move(text)}; }

template <class T>
class [[nodiscard]] result {
 public:
  // Built by index, not by type, so the value and error sides stay distinct whatever T is.
  result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  result(error e) : m_state(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return m_state.index() == 0; }
  // Tests for success, not for the value: a result<bool> holding false is still true here.
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(m_state); }
  T& value() & { return std::get<0>(m_state); }
  T&& value() && { return std::get<0>(std::move(m_state)); }
  const std::string& error_text() const { return std::get<1>(m_state).text; }

 private:
  std::variant<T, error> m_state;
};

template <>
class [[nodiscard]] result<void> {
 public:
  result() = default;
  result(error e) : m_error(std::move(e.text)) {}

  bool ok() const { return !m_error; }
  explicit operator bool() const { return ok(); }
  // Only valid when ok() is false, since a success holds no text to dereference.
  const std::string& error_text() const { return *m_error; }

 private:
  std::optional<std::string> m_error;
};

using status = result<void>;

}  // namespace varno::shell
