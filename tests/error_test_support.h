// What a call throws, for tests that check an error's kind as well as its type.
#pragma once

#include <optional>
#include <string>

#include "errors.h"

namespace qorva::testing {

// The kind of the Error that `call` throws; nullopt when it throws none.
template <class Call>
std::optional<ErrorKind> KindThrown(Call&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.Kind();
  }
  return std::nullopt;
}

// The message of a kept failure, or empty (for a test's failure output).
inline std::string MessageOf(const std::optional<Error>& error) {
  return error ? error->what() : "";
}

}  // namespace qorva::testing
