/*
 * Converts Latin-1 to UTF-8, checks UTF-8 strictly, and escapes text for terminal display and for
 * JSON. AppendLatin1AsUtf8 is the shared core: it copies runs of ASCII in one append and expands
 * each byte from 0x80 up to two bytes. Utf8SequenceLength checks one character and rejects
 * overlong forms, surrogates and values past U+10FFFF. Both IsValidUtf8 and the JSON writer build
 * on it. Invalid input turns into escapes or U+FFFD rather than failing.
 */
#include "text_encoding.h"

namespace qorva {

// For example, é (0xE9) becomes 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void AppendLatin1AsUtf8(std::string& out, std::string_view latin1) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    const auto c = static_cast<unsigned char>(latin1[i]);
    if (c < 0x80) continue;
    out.append(latin1.data() + start, i - start);
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
    start = i + 1;
  }
  out.append(latin1.data() + start, latin1.size() - start);
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  AppendLatin1AsUtf8(out, latin1);
  return out;
}

// Returns 0 for an invalid or cut-off character, and at must be below text.size(). Lead bytes
// 0xC0, 0xC1, 0xF5 to 0xFF and stray continuation bytes all give 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char low = 0x80, high = 0xbf;  // range of the second byte
  // Narrows the second byte's range: E0 needs A0 to BF, ED needs 80 to 9F, F0 needs 90 to BF and
  // F4 needs 80 to 8F.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) low = 0xa0;   // overlong
    if (c == 0xed) high = 0x9f;  // surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) low = 0x90;   // overlong
    if (c == 0xf4) high = 0x8f;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if (k == 1 ? (b < low || b > high) : (b & 0xc0) != 0x80) return 0;
  }
  return n;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Every byte string is valid Latin-1, so the result is valid UTF-8 either way.
std::string ForeignTextToUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}

namespace {

void AppendEscape(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xf];
}

// DEL counts as a control character. Newline is exempt only when lines is true.
bool IsControl(unsigned char c, bool lines) {
  return (c < 0x20 && !(lines && c == '\n')) || c == 0x7f;
}

}  // namespace

std::string TerminalTextFromLatin1(std::string_view latin1, bool lines) {
  std::string out;
  out.reserve(latin1.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    const auto c = static_cast<unsigned char>(latin1[i]);
    // C1 bytes 0x80 to 0x9F are escaped as well, while other high bytes are converted to UTF-8.
    if (!IsControl(c, lines) && !(c >= 0x80 && c < 0xa0)) continue;
    AppendLatin1AsUtf8(out, latin1.substr(start, i - start));
    AppendEscape(out, c);
    start = i + 1;
  }
  AppendLatin1AsUtf8(out, latin1.substr(start));
  return out;
}

std::string TerminalTextFromUtf8(std::string_view utf8, bool lines) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (IsControl(c, lines)) {
      AppendEscape(out, c);
    } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080-U+009F
      AppendEscape(out, c);
      AppendEscape(out, next);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  auto unicode = [&out](unsigned code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xf];
  };
  out += '"';
  std::size_t start = 0;  // of the run of characters that stand as they are
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(utf8.data() + start, i - start);
    std::size_t n = 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x80) {
          unicode(c);
          break;
        }
        n = Utf8SequenceLength(utf8, i);
        if (n == 0) {
          // Each invalid byte becomes its own U+FFFD, and the scan resumes at the next byte.
          unicode(0xfffd);
          n = 1;
          break;
        }
        // 0x7f >> n keeps the lead byte's payload: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
        unsigned code = c & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k)
          code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        if (code > 0xffff) {
          code -= 0x10000;
          unicode(0xd800 + (code >> 10));
          unicode(0xdc00 + (code & 0x3ff));
        } else {
          unicode(code);
        }
    }
    i += n;
    start = i;
  }
  out.append(utf8.data() + start, utf8.size() - start);
  out += '"';
}

}  // namespace qorva
