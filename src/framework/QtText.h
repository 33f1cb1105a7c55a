// Text crossing between the core and Qt (docs/text-encoding.md): the core's strings (paths,
// messages) are UTF-8, and report text (Latin-1) becomes UTF-8 only through Latin1ToUtf8.
// Nothing here guesses an encoding, and no path goes through the local 8-bit encoding.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text_encoding.h"

namespace qorva {

inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }
// Report text: holder names, software fields, the datasets' strings, penalty reasons.
inline QString FromReportText(std::string_view latin1) { return FromUtf8(Latin1ToUtf8(latin1)); }

}  // namespace qorva
