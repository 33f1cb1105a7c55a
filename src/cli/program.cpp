/*
 * Gives every program the same start and the same error output. RunProgram prepares the streams
 * and the UTF-8 arguments before calling the program's own main. UsageError, Failure and the two
 * Printable functions shape what reaches the terminal.
 */
#include "program.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "platform.h"
#include "text_encoding.h"

namespace qorva::cli {

int RunProgram(const char* name, int argc, char** argv, int (*main)(int argc, char** argv)) {
  platform::UntranslatedStandardStreams();
  std::vector<std::string> args = platform::Utf8Arguments(argc, argv);
  std::vector<char*> utf8;
  // The pointers point into `args`, which lives until RunProgram returns; the trailing nullptr
  // matches argv's terminator.
  for (std::string& a : args) utf8.push_back(a.data());
  utf8.push_back(nullptr);
  try {
    return main(argc, utf8.data());
  } catch (const std::exception& e) {
    Failure(name, e.what());
  } catch (...) {
    Failure(name, "unexpected failure");
  }
  // Reached only after an exception was caught; Failure has already printed its message.
  return kExitRejected;
}

int UsageError(const std::string& program, const std::string& command, const std::string& message) {
  std::fprintf(stderr, "%s: error: %s\n", program.c_str(), PrintableMessage(message).c_str());
  std::fprintf(stderr, "Run '%s%s --help' for usage.\n", program.c_str(),
               command.empty() ? "" : (" " + command).c_str());
  return kExitUsage;
}

int Failure(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: error: %s\n", program.c_str(), PrintableMessage(message).c_str());
  return kExitRejected;
}

std::string PrintableName(const std::string& name) {
  return IsValidUtf8(name) ? TerminalTextFromUtf8(name) : TerminalTextFromLatin1(name);
}

std::string PrintableMessage(const std::string& text) {
  return IsValidUtf8(text) ? TerminalTextFromUtf8(text, true) : TerminalTextFromLatin1(text, true);
}

}  // namespace qorva::cli
