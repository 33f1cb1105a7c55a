/*
 * Helpers that turn system error codes into Error kinds and user text. A full disk or an
 * over-large file counts as NoSpace, and an Error with a system reason is reduced to that reason's
 * sentence.
 */
#include "errors.h"

#include <new>

namespace qorva {

std::string WithReason(const std::string& message, const std::error_code& reason) {
  return message + ": " + reason.message();
}

ErrorKind FileErrorKind(const std::error_code& reason) {
  return reason == std::errc::no_space_on_device || reason == std::errc::file_too_large
             ? ErrorKind::NoSpace
             : ErrorKind::Io;
}

std::string FailureDetail(const std::exception& failure) {
  if (const auto* error = dynamic_cast<const Error*>(&failure); error && error->Reason())
    return error->Reason().message() + ".";
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return "Not enough memory.";
  return failure.what();
}

}  // namespace qorva
