/*
 * Carries finished JSON text inside a json value, marked by a binary subtype, and unpacks it again
 * as text or as a value. Ordinary answers pass through the same functions and are dumped or
 * returned unchanged. The string writer lets a worker build such text piece by piece, replacing
 * bytes that are not valid UTF-8.
 */
#include "json_text.h"

namespace varno::shell {

namespace {
constexpr std::uint64_t json_text_subtype = 0x4a;  // 'J'

// Length of the valid UTF-8 sequence at `p` (at most `left` bytes), or 0 when it is not valid.
std::size_t utf8_sequence(const unsigned char* p, std::size_t left) {
  // The lead byte gives the length and the first bits, and each further byte adds six: e2 82 ac
  // starts with 2, becomes 0x82, then 0x20ac. Leads c0 and c1 are left out because they could only
  // begin overlong forms.
  unsigned char c = p[0];
  std::size_t n;
  std::uint32_t cp;
  if (c >= 0xc2 && c <= 0xdf) n = 2, cp = c & 0x1f;
  else if (c >= 0xe0 && c <= 0xef) n = 3, cp = c & 0x0f;
  else if (c >= 0xf0 && c <= 0xf4) n = 4, cp = c & 0x07;
  else return 0;
  if (left < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3f);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}
}  // namespace

json json_text_answer(json_bytes text) { return json::binary(std::move(text), json_text_subtype); }

bool is_json_text(const json& answer) {
  return answer.is_binary() && answer.get_binary().has_subtype() && answer.get_binary().subtype() == json_text_subtype;
}

std::string answer_json(const json& answer) {
  if (is_json_text(answer)) {
    const auto& bytes = answer.get_binary();
    return std::string(bytes.begin(), bytes.end());
  }
  // Without the replace handler, dump() would throw on a string with invalid UTF-8.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

json answer_value(json answer) {
  if (!is_json_text(answer)) return answer;
  const auto& bytes = answer.get_binary();
  return json::parse(bytes.begin(), bytes.end());
}

void append_json_string(json_bytes& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Runs of plain ASCII go in one piece.
    const auto* run = p;
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
    out.insert(out.end(), run, p);
    if (p == end) break;
    unsigned char c = *p;
    if (c >= 0x80) {
      std::size_t n = utf8_sequence(p, static_cast<std::size_t>(end - p));
      if (n) {
        out.insert(out.end(), p, p + n);
        p += n;
      } else {
        // Only one byte is skipped, so reading resumes at the next one: e2 82 41 gives two
        // replacement characters and then "A", and no valid text after a broken sequence is lost.
        append_raw(out, "\xef\xbf\xbd");
        ++p;
      }
      continue;
    }
    ++p;
    switch (c) {
      case '"': append_raw(out, "\\\""); break;
      case '\\': append_raw(out, "\\\\"); break;
      case '\b': append_raw(out, "\\b"); break;
      case '\f': append_raw(out, "\\f"); break;
      case '\n': append_raw(out, "\\n"); break;
      case '\r': append_raw(out, "\\r"); break;
      case '\t': append_raw(out, "\\t"); break;
      default: {
        const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out.insert(out.end(), esc, esc + sizeof esc);
      }
    }
  }
  out.push_back('"');
}

}  // namespace varno::shell
