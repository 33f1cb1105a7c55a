// Splitting a holder report into its lines as the loader reads them.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ReportColumns.h"
#include "ReportLoader.h"
#include "errors.h"

namespace qorva {

// Splits the file into lines: a line feed, or a carriage return and line feed, ends a
// line; Ctrl-Z ends the text. Reads in large blocks; a line longer than a block is passed
// on as its head plus its length and punctuation, so memory stays bounded.
class TLineReader {
 public:
  TLineReader(std::FILE* f, const TLoadOptions& options, std::uint64_t total)
      : f_(f),
        options_(options),
        total_(total),
        buf_(std::max<std::size_t>(options.block_size, 1)) {}

  template <class Sink>
  void Run(Sink&& sink) {
    for (;;) {
      const char* base = buf_.data();
      const void* nl = std::memchr(base + begin_, '\n', end_ - begin_);
      if (nl) {
        const std::size_t at = static_cast<const char*>(nl) - base;
        std::size_t n = at - begin_;
        if (n > 0 && base[at - 1] == '\r') --n;
        const TReportLine line{{base + begin_, n}, n};
        if (n > 0) Remember(line);
        begin_ = at + 1;
        sink(line);
        continue;
      }
      if (eof_) {
        if (begin_ < end_) {
          const TReportLine line{{base + begin_, end_ - begin_}, end_ - begin_};
          Remember(line);
          begin_ = end_;
          sink(line);
        }
        return;
      }
      if (begin_ == 0 && end_ == buf_.size()) {
        if (!LongLine(sink)) return;
        continue;
      }
      Preserve();
      std::memmove(buf_.data(), base + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      end_ += Read(buf_.data() + end_, buf_.size() - end_);
    }
  }

 public:
  // The last non-empty line handed on (its first kLineStartKept characters) and its length:
  // what a line error shows, without reading the input again.
  std::string_view LastLine() const { return last_; }
  std::size_t LastLineLength() const { return last_length_; }

 private:
  void Remember(const TReportLine& line) {
    last_ = line.text.substr(0, kLineStartKept);
    last_length_ = line.length;
  }
  // Copies the last line out of the buffer before the buffer is reused (once a block).
  void Preserve() {
    if (last_.data() >= buf_.data() && last_.data() < buf_.data() + buf_.size()) {
      saved_.assign(last_);
      last_ = saved_;
    }
  }

  // Reads up to n bytes; stops the text at Ctrl-Z.
  std::size_t Read(char* into, std::size_t n) {
    if (eof_) return 0;
    Preserve();
    const std::size_t got = std::fread(into, 1, n, f_);
    if (got < n) {
      if (std::ferror(f_)) {
        // errno, on every system: the C library's code, not the operating system's.
        const std::error_code reason(errno, std::generic_category());
        throw Error(ErrorKind::Io, WithReason("Cannot read the file", reason), reason);
      }
      eof_ = true;
    }
    done_ += got;
    options_.progress(done_, std::max(total_, done_));
    if (const void* z = std::memchr(into, 26, got)) {
      eof_ = true;
      return static_cast<const char*>(z) - into;
    }
    return got;
  }

  // The buffer holds the start of a line and no line end; follows the line to its end.
  // Returns false at the end of the text.
  template <class Sink>
  bool LongLine(Sink&& sink) {
    std::string head;
    head.reserve(kHead);
    std::size_t length = 0;
    bool punctuation = false, last_cr = false;
    auto take = [&](const char* p, std::size_t n) {
      if (n == 0) return;
      if (head.size() < kHead) head.append(p, std::min(n, kHead - head.size()));
      punctuation = punctuation || HasPunctuation({p, n});
      length += n;
      last_cr = p[n - 1] == '\r';
    };
    take(buf_.data(), end_);
    for (;;) {
      begin_ = 0;
      end_ = Read(buf_.data(), buf_.size());
      const void* nl = std::memchr(buf_.data(), '\n', end_);
      if (nl) {
        const std::size_t at = static_cast<const char*>(nl) - buf_.data();
        take(buf_.data(), at);
        if (last_cr) --length;  // the carriage return belongs to the line break
        begin_ = at + 1;
      } else {
        take(buf_.data(), end_);
        begin_ = end_;
        if (!eof_) continue;
      }
      head.resize(std::min(head.size(), length));
      saved_ = head;
      last_ = std::string_view(saved_).substr(0, kLineStartKept);
      last_length_ = length;
      sink(TReportLine{head, length, true, punctuation});
      return nl != nullptr;
    }
  }

  static constexpr std::size_t kHead = 1024;
  static_assert(kHead > columns::kLastFieldColumn && kHead >= kLineStartKept);

  std::FILE* f_;
  const TLoadOptions& options_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::vector<char> buf_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  std::string_view last_;
  std::string saved_;
  std::size_t last_length_ = 0;
};

}  // namespace qorva
