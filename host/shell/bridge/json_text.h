// Answers written straight as JSON text. A large answer (the rows of a select) is written once on
// the worker that made it, instead of being built as a tree of values and written out afterwards;
// it travels through result<json> as a binary value with its own subtype, so nothing in between
// mistakes it for bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace varno::shell {

using json_bytes = std::vector<std::uint8_t>;

json json_text_answer(json_bytes text);
bool is_json_text(const json& answer);

// The JSON text of an answer (written as such, or dumped; invalid UTF-8 becomes U+FFFD).
std::string answer_json(const json& answer);
// The answer as a value: JSON text is parsed back. For callers inside the process.
json answer_value(json answer);

// Appends `text` as a JSON string: quotes, the escapes JSON needs, invalid UTF-8 as U+FFFD.
void append_json_string(json_bytes& out, std::string_view text);
inline void append_raw(json_bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace varno::shell
