#include "ReportMask.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "AtomicOutput.h"
#include "ReportColumns.h"
#include "errors.h"
#include "platform.h"

namespace qorva {
namespace {

using namespace columns;

// A line longer than this is not the 625-character QORVA 2 holder record, and every field
// lies well within it.
constexpr std::size_t kHeld = 4096;
static_assert(kHeld > kRevisedHolderLength && kHeld > kLastFieldColumn);

constexpr TColumn kType{1, 1};

char Masked(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= '0' && u <= '9') return '0';
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80) return 'X';
  return c;
}

// The columns whose content the checks read for a record of `line`'s type; the other
// columns are read at most for being blank, or for punctuation, or not at all.
std::vector<TColumn> ReadColumns(std::string_view line, std::size_t length) {
  switch (line.empty() ? 0 : line[0]) {
    case '1': {
      const std::string_view flag = Column(line, kFormatFlag);
      const bool revised = flag == "R" || flag == "r" || length == kRevisedHolderLength;
      return {kType,       kHolderTaxID,   kFormatFlag,
              kHolderName, kContact1Phone, (revised ? kContact2V2 : kContact2V1).phone};
    }
    case '2':
      return {kType,       kOwnerState,       kOwnerZipHead,      kDateA,
              kDateB,      kPropertyTypeCode, kCashAmount,        kCUSIP,
              kShareCount, kSharesRemitted,   kPropOwnerTypeCode, kPropOwnerRelationCode};
    case '3':
      return {kType, kDateC, kOwnerTypeCode, kOwnerRelationCode};
    case '4':
      return {kType, kRecordCount, kPropertyCount, kCashTotal, kSharesTotal, kNegativeReportFlag};
    case '9':
      return {kType,           kRecordCount,        kPropertyCount,   kCashTotal,
              kSharesTotal,    kNegativeReportFlag, kSoftwareVersion, kFileCreator,
              kSoftwareContact};
    case '6':
      return {kType, kTangibleId, kTangibleCode};
    default:
      return {kType};
  }
}

}  // namespace

// `length`: the line's length as the loader counts it (a carriage return before the line
// feed left out), which decides the format of a holder record.
void TReportMasker::EndLine(std::string& out, std::size_t length) {
  std::vector<bool> keep(line_.size(), false);
  for (const TColumn& c : ReadColumns(line_, length))
    for (std::size_t i = c.first - 1; i < c.first - 1 + c.length && i < keep.size(); ++i)
      keep[i] = true;
  for (std::size_t i = 0; i < line_.size(); ++i) out += keep[i] ? line_[i] : Masked(line_[i]);
  line_.clear();
}

void TReportMasker::Feed(const char* data, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (text_ended_) {
      out += Masked(c);
    } else if (c == '\n') {
      if (!streaming_) {
        const bool cr = !line_.empty() && line_.back() == '\r';
        EndLine(out, line_.size() - (cr ? 1 : 0));
      }
      streaming_ = false;
      out += c;
    } else if (c == '\x1a') {
      Finish(out);
      text_ended_ = true;
      out += c;
    } else if (streaming_) {
      out += Masked(c);
    } else {
      line_ += c;
      if (line_.size() == kHeld) {
        EndLine(out, kHeld);
        streaming_ = true;
      }
    }
  }
}

void TReportMasker::Finish(std::string& out) {
  // A last line without a line break keeps a carriage return as its own character.
  if (!streaming_ && !line_.empty()) EndLine(out, line_.size());
  streaming_ = false;
}

void WriteMaskedReport(const std::string& path, const std::string& output,
                       const Progress& progress) {
  const std::filesystem::path in_path = platform::PathFromUtf8(path),
                              out_path = platform::PathFromUtf8(output);
  std::error_code ec;
  if (std::filesystem::equivalent(in_path, out_path, ec) && !ec)
    throw Error(ErrorKind::Internal, "The copy would replace the report itself: " + output);

  std::error_code open_error;
  platform::File in = platform::OpenForReading(path, open_error);
  if (open_error)
    throw Error(ErrorKind::Io, WithReason("Cannot open " + path, open_error), open_error);
  std::error_code size_error;
  const std::uint64_t size = in.Size(size_error);
  TAtomicOutput out(output, platform::FileAccess::Usual);
  TReportMasker masker;
  std::vector<char> buffer(1 << 20);
  std::string masked;
  std::uint64_t done = 0;
  for (;;) {
    std::error_code read_error;
    const std::size_t got = in.Read(buffer.data(), buffer.size(), read_error);
    if (read_error)
      throw Error(ErrorKind::Io, WithReason("Cannot read " + path, read_error), read_error);
    if (got == 0) break;
    masked.clear();
    masker.Feed(buffer.data(), got, masked);
    out.Write(masked.data(), masked.size());
    done += got;
    progress(done, std::max(size, done));
  }
  masked.clear();
  masker.Finish(masked);
  out.Write(masked.data(), masked.size());
  out.Commit();
}

}  // namespace qorva
