// Answers written straight as JSON text: the strings it writes, and the way such answers travel.
#include <gtest/gtest.h>

#include "bridge/json_text.h"

using namespace varno;
using shell::json;

namespace {

std::string as_json_string(std::string_view text) {
  shell::json_bytes out;
  shell::append_json_string(out, text);
  return std::string(out.begin(), out.end());
}

TEST(json_text, strings_are_escaped_and_invalid_utf8_becomes_replacement_characters) {
  const std::string fffd = "\xef\xbf\xbd";
  struct row {
    std::string in, text, value;
  };
  // Each row gives the input, the exact JSON text expected and the string a parser must read back.
  // The control-character row passes its length, 9, because the leading NUL would otherwise end
  // the literal at once.
  const row cases[] = {
      {"", R"("")", ""},
      {"plain ASCII", R"("plain ASCII")", "plain ASCII"},
      {"q\"b\\s/", R"("q\"b\\s/")", "q\"b\\s/"},
      {std::string("\0\x01\x1f\b\f\n\r\t\x7f", 9),
       R"("\u0000\u0001\u001f\b\f\n\r\t)"
       "\x7f\"",
       std::string("\0\x01\x1f\b\f\n\r\t\x7f", 9)},
      {"é 中 😀 \xe2\x80\xa8", "\"é 中 😀 \xe2\x80\xa8\"", "é 中 😀 \xe2\x80\xa8"},
      {"a\x80z", "\"a" + fffd + "z\"", "a" + fffd + "z"},                      // lone continuation byte
      {"\xe4\xb8", "\"" + fffd + fffd + "\"", fffd + fffd},                    // cut sequence
      {"\xc0\xaf", "\"" + fffd + fffd + "\"", fffd + fffd},                    // overlong
      {"\xed\xa0\x80", "\"" + fffd + fffd + fffd + "\"", fffd + fffd + fffd},  // surrogate
      {"\xf4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\"", fffd + fffd + fffd + fffd},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    std::string text = as_json_string(c.in);
    EXPECT_EQ(text, c.text) << c.in;
    // Parsing the text again shows that it is valid JSON and not just the expected spelling. For
    // broken UTF-8 the value read back holds U+FFFD, one for each bad byte in these rows, not the
    // input.
    EXPECT_EQ(json::parse(text).get<std::string>(), c.value) << c.in;
  }
}

TEST(json_text, text_answers_are_neither_bytes_nor_trees) {
  // The key b stands before a, so sorting the keys on the way would change the text.
  std::string text = R"([{"b":1,"a":[true,null,"x"]}])";
  json answer = shell::json_text_answer(shell::json_bytes(text.begin(), text.end()));
  EXPECT_TRUE(shell::is_json_text(answer));
  EXPECT_EQ(shell::answer_json(answer), text);
  EXPECT_EQ(shell::answer_value(answer).dump(), text);  // key order kept

  // A binary value carries bytes too, but must not pass for JSON text.
  json bytes = json::binary({1, 2, 3});
  EXPECT_FALSE(shell::is_json_text(bytes));
  // An ordinary tree comes through answer_value unchanged.
  EXPECT_EQ(shell::answer_value(json{{"k", 1}}), (json{{"k", 1}}));
  // 0xff never occurs in UTF-8; it is replaced, and the call does not fail.
  EXPECT_EQ(shell::answer_json(json("bad \xff")), "\"bad \xef\xbf\xbd\"");
}

}  // namespace
