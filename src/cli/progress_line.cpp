/*
 * Draws one progress line on a stream. Start begins a stage and notes its time, the Reporter
 * closure feeds Update from the work, and Update throttles and rescales the counts before Text
 * formats them. Finish blanks the line. width_ is the state shared by these calls: it tells Update
 * and Finish whether anything is on screen.
 */
#include "progress_line.h"

#include <chrono>
#include <cmath>

#include "platform.h"

namespace qorva::cli {
namespace {

double Monotonic() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Uses decimal steps of 1000: 999 reads "999 B" and 1500 reads "1.5 kB". It stops at TB, so 5e15
// reads "5000.0 TB".
std::string Bytes(double bytes) {
  static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB"};
  int unit = 0;
  while (bytes >= 1000 && unit < 4) {
    bytes /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  return text;
}

std::string Duration(double seconds) {
  // Rounded up, so 61.2 seconds reads "1:02"; from an hour on, 3725 seconds reads "1:02:05".
  const auto s = static_cast<long long>(std::ceil(seconds));
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool shown, Seconds now)
    : out_(out), shown_(shown), now_(now ? std::move(now) : Seconds(Monotonic)) {}

bool ProgressLine::ShownOn(std::FILE* out, bool quiet) {
  return !quiet && platform::IsTerminal(out);
}

void ProgressLine::Start(std::string label, std::uint64_t size) {
  // Erases the previous stage's line, and resets width_ so that the new stage waits its own
  // kDelay.
  Finish();
  label_ = std::move(label);
  size_ = size;
  if (shown_) started_ = now_();
}

std::string ProgressLine::Text(const std::string& label, std::uint64_t done, std::uint64_t total,
                               double elapsed) {
  std::string text = label + ":";
  if (total > 0) {
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    text += " " + std::to_string(static_cast<int>(share * 100)) + "%";
  } else {
    text += " " + Bytes(static_cast<double>(done));
  }
  // For example, 500 of 1000 bytes after 2 seconds gives "250 B/s  0:02 left".
  if (elapsed > 0 && done > 0) {
    const double rate = static_cast<double>(done) / elapsed;
    text += "  " + Bytes(rate) + "/s";
    if (total > done) text += "  " + Duration(static_cast<double>(total - done) / rate) + " left";
  }
  return text;
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  const double now = now_();
  const double elapsed = now - started_;
  // Before the first drawing width_ is 0, so only kDelay holds it back; after that, kInterval
  // spaces the redraws.
  if (elapsed < kDelay || (width_ > 0 && now - drawn_at_ < kInterval)) return;
  drawn_at_ = now;
  // Work counted in other units is scaled to input bytes: with size_ 1000, a report of 25 of 50
  // becomes 500 of 1000.
  if (size_ > 0 && total > 0) {
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    done = static_cast<std::uint64_t>(share * static_cast<double>(size_));
    total = size_;
  }
  std::string text = Text(label_, done, total, elapsed);
  // Pads over what a longer previous text left behind.
  const std::size_t width = text.size();
  if (width < width_) text.append(width_ - width, ' ');
  width_ = width;
  std::fprintf(out_, "\r%s", text.c_str());
  std::fflush(out_);
}

Progress ProgressLine::Reporter(bool interruptible) {
  // Captures `this`, so the ProgressLine must outlive every use of the returned Progress.
  return [this, interruptible](std::uint64_t done, std::uint64_t total) {
    Update(done, total);
    if (interruptible && platform::InterruptSignal() != 0) throw Cancelled();
  };
}

void ProgressLine::Finish() {
  if (width_ == 0) return;
  // Overwrites the drawn width with spaces, then returns the cursor to the start of the line.
  std::fprintf(out_, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(out_);
  width_ = 0;
}

}  // namespace qorva::cli
