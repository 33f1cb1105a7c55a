// The program's text contract (docs/text-encoding.md): report bytes are Latin-1 text; paths,
// messages and everything shown are UTF-8. Report text becomes UTF-8 here and nowhere else,
// and the one escaper for terminals, the one for JSON and the one UTF-8 validator live here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorva {

// Report text (each byte is the code point of the same value) as UTF-8: the one boundary.
std::string Latin1ToUtf8(std::string_view latin1);
void AppendLatin1AsUtf8(std::string& out, std::string_view latin1);

// Length of the well-formed UTF-8 sequence at `at` (1 for ASCII); 0 for a stray, overlong,
// surrogate or cut-short sequence, or a code point beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);
bool IsValidUtf8(std::string_view text);

// Text whose encoding nobody declared: a POSIX file name or argument, which is bytes.
// Kept when it is valid UTF-8, else read as Latin-1 like report text.
std::string ForeignTextToUtf8(std::string_view text);

// Text for a terminal: control characters, which a terminal would obey (C0, DEL and the C1
// range U+0080-U+009F), as \xNN escapes of their bytes; everything else as UTF-8. Line feeds
// are kept as they are when `lines` is set (messages), escaped otherwise (one-line cells).
std::string TerminalTextFromLatin1(std::string_view latin1, bool lines = false);
std::string TerminalTextFromUtf8(std::string_view utf8, bool lines = false);

// A JSON string literal of UTF-8 text, quotes included, ASCII only: \b \t \n \f \r \" \\,
// other controls and DEL as \u00xx, every code point above U+007F as \uxxxx (lower-case hex,
// a surrogate pair beyond U+FFFF). A byte that is not valid UTF-8 becomes \ufffd.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace qorva
