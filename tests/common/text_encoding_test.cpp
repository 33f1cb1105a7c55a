/*
 * Checks the text conversions used for report text: Latin-1 to UTF-8, UTF-8 validation, fallback
 * decoding of foreign text, escaping for terminals, and JSON string literals. nlohmann::json
 * serves as an independent reader and writer, so each result is compared with output the code
 * under test did not produce. The tests are plain gtest cases with no shared state.
 */
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace qorva {
namespace {

TEST(TextEncoding, EveryLatin1ByteBecomesItsCodePointInUtf8) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string utf8 = Latin1ToUtf8(all);
  ASSERT_TRUE(IsValidUtf8(utf8));
  // Read back as JSON, each character is the byte's value.
  std::string literal;
  AppendJsonString(literal, utf8);
  // A small UTF-8 decoder. The lead byte keeps 0x7f >> n bits, then each continuation adds six.
  // Example: Latin-1 0xE9 becomes C3 A9, n = 2, (0xC3 & 0x1f) = 3, and (3 << 6) | 0x29 = 0xE9.
  const std::u32string code_points = [&] {
    std::u32string out;
    const std::string text = nlohmann::json::parse(literal).get<std::string>();
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = Utf8SequenceLength(text, i);
      char32_t c = static_cast<unsigned char>(text[i]) & (n == 1 ? 0x7f : 0x7f >> n);
      for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
      out += c;
      i += n;
    }
    return out;
  }();
  // Exactly 256 code points means no byte was dropped, merged or split into two characters.
  ASSERT_EQ(code_points.size(), 256u);
  for (char32_t c = 0; c < 256; ++c) EXPECT_EQ(code_points[c], c);
  EXPECT_EQ(Latin1ToUtf8("CR\xC8ME"), "CR\xC3\x88ME");
}

TEST(TextEncoding, Utf8Validation) {
  const struct {
    const char* name;
    std::string text;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "abc", true},
      {"two bytes", "caf\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"Latin-1 byte", "caf\xE9", false},
      {"stray continuation", "\x80", false},
      {"overlong two", "\xC0\x80", false},
      {"overlong three", "\xE0\x80\x80", false},
      {"overlong four", "\xF0\x80\x80\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short", "\xE2\x82", false},
      {"FF", "\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.name;
  // Text that is already valid UTF-8 is kept as it is. Invalid text is read as Latin-1, so both
  // inputs give the same è.
  EXPECT_EQ(ForeignTextToUtf8("cr\xC3\xA8me"), "cr\xC3\xA8me");
  EXPECT_EQ(ForeignTextToUtf8("cr\xE8me"), "cr\xC3\xA8me");
}

TEST(TextEncoding, TerminalTextEscapesWhatATerminalWouldObey) {
  // C0, DEL and the C1 range as escapes of their bytes, the rest as UTF-8.
  EXPECT_EQ(TerminalTextFromLatin1("a\x1b\x85\x7f\xA0\xE9\x9f\n"),
            "a\\x1b\\x85\\x7f\xC2\xA0\xC3\xA9\\x9f\\x0a");
  // The second argument keeps LF as it is but still escapes CR.
  EXPECT_EQ(TerminalTextFromLatin1("one\ntwo\r", true), "one\ntwo\\x0d");
  // The literal is split because a \x escape swallows every hex digit after it, and "a" would join
  // \x9b. C1 U+009B is escaped as its two UTF-8 bytes; the no-break space passes through.
  EXPECT_EQ(TerminalTextFromUtf8("n\xC2\x9b"
                                 "ame \xC3\xA9\t\xC2\xA0"),
            "n\\xc2\\x9bame \xC3\xA9\\x09\xC2\xA0");
  EXPECT_EQ(TerminalTextFromUtf8("a\nb", true), "a\nb");
}

TEST(TextEncoding, JsonStringsAreAsciiAndReadBackTheSame) {
  const std::string texts[] = {
      "",
      "plain / text",
      "quote \" backslash \\ controls \b\t\n\f\r\x01\x1f DEL \x7f",
      Latin1ToUtf8("CR\xC8ME \x85 \xFF"),
      "\xE2\x82\xAC euro, \xF0\x9F\x98\x80 beyond the basic plane",
  };
  for (const std::string& text : texts) {
    std::string literal;
    AppendJsonString(literal, text);
    for (unsigned char c : literal) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << literal;
    EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), text) << literal;
    // The library's own ASCII form, except that it leaves DEL raw.
    std::string library = nlohmann::json(text).dump(-1, ' ', true);
    for (std::size_t at; (at = library.find('\x7f')) != std::string::npos;)
      library.replace(at, 1, "\\u007f");
    EXPECT_EQ(literal, library);
  }
  std::string broken;
  // An invalid byte becomes U+FFFD instead of raising, so the literal stays valid JSON.
  AppendJsonString(broken, "a\xE9z");
  EXPECT_EQ(broken, "\"a\\ufffdz\"");
}

}  // namespace
}  // namespace qorva
