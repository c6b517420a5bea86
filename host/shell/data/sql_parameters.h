// The positional parameters of a statement text ("$1", "?2"), found in one pass.
//
// SQLite keeps named parameters in a list that it searches from the start for every lookup, so a
// text with thousands of "$N" costs time quadratic in their number, both to prepare and to ask
// each parameter's name. The same text with every one of them written as a bare "?" prepares in
// linear time, and which value each "?" takes is known from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varno::shell {

struct sql_parameter {
  std::size_t at;        // offset of the token in the text as given
  std::size_t length;    // its length there
  std::size_t moved_at;  // offset of its "?" in the written-out text
  std::size_t position;  // the value it takes, counted from 1
};

struct positional_sql {
  // False when the text has no parameter, or one that is not "$N"/"?N" (a bare "?", ":name", ...):
  // such a text is prepared as given.
  bool rewritten = false;
  std::string text;                       // every parameter written as "?" (when rewritten)
  std::vector<sql_parameter> parameters;  // in the order of the text (when rewritten)

  // The same place in the text as given and in the written-out text (never inside a parameter).
  std::size_t original_offset(std::size_t moved) const;
  std::size_t moved_offset(std::size_t original) const;

  std::vector<std::size_t> shift_before;  // how much shorter the written-out text is before each parameter
};

// Tokens inside string literals, quoted names and comments are left alone.
positional_sql positional_parameters(std::string_view sql);

}  // namespace varno::shell
