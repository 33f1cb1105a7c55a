// The one error type of the core layers (common, analysis, envelope) and of the programs on
// top of them. Everything they throw is an Error or derives from it: a kind that callers
// may act on, the message shown to the user, and the operating system's reason where there
// is one. The platform layer's primitives report a std::error_code, as std::filesystem does;
// the layer above wraps it in an Error as its reason.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qorva {

enum class ErrorKind {
  Cancelled,    // the work was asked to stop: no failure, nothing to report
  Io,           // a file or folder cannot be opened, read, written, renamed, removed or
                // trusted (a key file that others may read)
  NoSpace,      // the disk is full, or too full for what is to be written
  Damaged,      // input that is not what it should be: a report line, an archive, an
                // envelope, a key file
  KeyMismatch,  // a private key that does not open what was sealed
  Crypto,       // the cryptographic layer failed, or failed its self-test
  Internal,     // a call that cannot be served: a missing set-up, a bad argument
};

class Error : public std::runtime_error {
 public:
  // `message` is what the user reads, exactly; the reason is kept beside it, not added.
  Error(ErrorKind kind, const std::string& message, std::error_code reason = {})
      : std::runtime_error(message), kind_(kind), reason_(reason) {}

  ErrorKind Kind() const noexcept { return kind_; }
  // The operating system's reason; empty (false) when the failure is not the system's.
  const std::error_code& Reason() const noexcept { return reason_; }

 private:
  ErrorKind kind_;
  std::error_code reason_;
};

// The one signal that stops long work: whoever listens to its progress throws it (see
// progress.h); the work cleans up on its way out as for any failure, and whoever started
// the work catches it.
class Cancelled : public Error {
 public:
  Cancelled() : Error(ErrorKind::Cancelled, "Operation cancelled.") {}
};

// `message` + ": " + the reason's text, the usual way a message names the system's reason.
std::string WithReason(const std::string& message, const std::error_code& reason);

// The kind for a failed file operation: NoSpace for a full disk, else Io.
ErrorKind FileErrorKind(const std::error_code& reason);

// A failure as the detail beside a message box's own fixed text: the system's reason as a
// sentence ("Is a directory.") where there is one, else the failure's own message.
std::string FailureDetail(const std::exception& failure);

}  // namespace qorva
