/*
 * Rewrites numbered parameters as bare "?" and keeps the positions needed to translate between the
 * two texts. positional_parameters() scans the text once, using the skip helpers to step over
 * quoted text and comments, and collects the tokens; only if all of them are numbered does it
 * build the new text in a second walk. Any other kind of parameter ends the scan with the result
 * still in its initial state, so a text is rewritten completely or not at all. The offset methods
 * rely on `parameters` and `shift_before` having the same length and order.
 */
#include "sql_parameters.h"

#include <algorithm>

namespace varno::shell {

namespace {

// The characters SQLite takes into a name (and into a "$name" parameter).
bool name_char(unsigned char c) {
  // Bytes from 0x80 up belong to UTF-8 sequences and count as name characters. The argument has to
  // be unsigned, since a plain char may be negative there.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Past the quoted text that starts at `i` with `quote` (a doubled closing quote stays inside).
std::size_t skip_quoted(std::string_view s, std::size_t i, char quote) {
  // For 'it''s' starting at 0, the quote at 3 is followed by another, so both are passed, and the
  // one at 6 ends the text: the answer is 7. Unclosed text runs to the end of the input.
  for (++i; i < s.size(); ++i) {
    if (s[i] != quote) continue;
    if (i + 1 < s.size() && s[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return s.size();
}

std::size_t skip_to(std::string_view s, std::size_t from, std::string_view end) {
  std::size_t at = s.find(end, from);
  return at == std::string_view::npos ? s.size() : at + end.size();
}

// Past a "$name": name characters, "::" and one "(...)" suffix, as SQLite reads it.
std::size_t dollar_end(std::string_view s, std::size_t i, bool& plain) {
  // `n` counts name characters, since a "(" directly after the "$" does not start a suffix.
  // `plain` turns false on "::" or "(...)", so "$1::x" is later treated as a name and not as
  // number 1.
  std::size_t n = 0;
  plain = true;
  for (++i; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (name_char(c)) {
      ++n;
    } else if (c == '(' && n > 0) {
      plain = false;
      return skip_to(s, i, ")");
    } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
      plain = false;
      ++i;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

// Adds back what all parameters before `moved` lost. In "a=$10 AND b=$2", written out as "a=? AND
// b=?", offset 9 has one parameter before it that shrank from 3 characters to 1, so it maps to 11,
// the second "=". The offset of a "?" itself maps to the start of its token.
std::size_t positional_sql::original_offset(std::size_t moved) const {
  auto k = std::partition_point(parameters.begin(), parameters.end(),
                                [&](const sql_parameter& p) { return p.moved_at < moved; }) -
           parameters.begin();
  return moved + (k ? shift_before[k - 1] + parameters[k - 1].length - 1 : 0);
}

// The inverse, searching by the original offsets: 11 in the same example becomes 9 again.
std::size_t positional_sql::moved_offset(std::size_t original) const {
  auto k = std::partition_point(parameters.begin(), parameters.end(),
                                [&](const sql_parameter& p) { return p.at < original; }) -
           parameters.begin();
  return original - (k ? shift_before[k - 1] + parameters[k - 1].length - 1 : 0);
}

positional_sql positional_parameters(std::string_view s) {
  positional_sql out;
  std::vector<sql_parameter> found;
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == '\'' || c == '"' || c == '`') {
      i = skip_quoted(s, i, static_cast<char>(c));
    } else if (c == '[') {
      i = skip_to(s, i + 1, "]");
    } else if (c == '-' && next == '-') {
      i = skip_to(s, i + 2, "\n");
    } else if (c == '/' && next == '*') {
      i = skip_to(s, i + 2, "*/");
    } else if (c == '?' || c == '$') {
      std::size_t end;
      bool plain = true;
      if (c == '?') {
        for (end = i + 1; end < s.size() && digit(static_cast<unsigned char>(s[end])); ++end) {
        }
      } else {
        end = dollar_end(s, i, plain);
      }
      std::string_view digits = s.substr(i + 1, end - i - 1);
      // At most nine digits are accepted, which keeps the number below 1000000000 and the
      // multiplication below from overflowing.
      bool numeric =
          plain && !digits.empty() && digits.size() < 10 &&
          std::all_of(digits.begin(), digits.end(), [](char d) { return digit(static_cast<unsigned char>(d)); });
      std::size_t position = 0;
      for (char d : digits) position = numeric ? position * 10 + static_cast<std::size_t>(d - '0') : 0;
      if (!numeric || position == 0) return out;  // a bare "?", a name, "?0": prepared as given
      // A number used twice gives two entries with the same position, because each "?" in the new
      // text needs its own value.
      found.push_back({i, end - i, 0, position});
      i = end;
    } else if ((c == ':' || c == '@' || c == '#') && name_char(static_cast<unsigned char>(next))) {
      return out;  // a named parameter
    } else if (name_char(c)) {
      while (i < s.size() && name_char(static_cast<unsigned char>(s[i]))) ++i;
    } else {
      ++i;
    }
  }
  if (found.empty()) return out;

  out.rewritten = true;
  out.text.reserve(s.size());
  std::size_t from = 0;
  std::size_t shift = 0;
  // `shift` is the total shortening so far and is stored before the current token is added to it:
  // for "$10" and then "$2", shift_before becomes 0, 2.
  for (auto& p : found) {
    out.text.append(s.substr(from, p.at - from));
    p.moved_at = out.text.size();
    out.shift_before.push_back(shift);
    shift += p.length - 1;
    out.text.push_back('?');
    from = p.at + p.length;
  }
  out.text.append(s.substr(from));
  out.parameters = std::move(found);
  return out;
}

}  // namespace varno::shell
