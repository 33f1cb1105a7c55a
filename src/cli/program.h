// What every command-line program shares: its arguments in UTF-8, its standard streams
// untranslated, its exit statuses, and how a usage error or a failure reads on stderr.
#pragma once

#include <string>

namespace qorva::cli {

// Exit statuses of the programs; a signal that stops a run gives 128 + its number.
enum ExitCode : int {
  kExitOk = 0,        // check: every report passes; encrypt: envelope written; opened
  kExitFailed = 1,    // check: loaded, but some report fails; encrypt: refused
  kExitRejected = 2,  // the file was rejected or could not be read; any other failure
  kExitUsage = 64,    // bad command line
};

// Runs `main` as the program `name` (its main() in one line): standard streams pass bytes
// through as they are, the arguments come in UTF-8 on every system, and an exception that
// escapes reads "<name>: error: ..." with kExitRejected.
int RunProgram(const char* name, int argc, char** argv, int (*main)(int argc, char** argv));

// "<program>: error: <message>" on stderr, then where to read more ("<program> [command]
// --help"); returns kExitUsage.
int UsageError(const std::string& program, const std::string& command, const std::string& message);
// "<program>: error: <message>" on stderr; returns kExitRejected.
int Failure(const std::string& program, const std::string& message);

// A name from the command line (a file name is bytes on POSIX) for the terminal: as UTF-8 when
// it is valid UTF-8, else as Latin-1; control characters escaped (see text_encoding.h).
std::string PrintableName(const std::string& name);
// A message for stderr, which may quote such a name: the same, its line feeds kept.
std::string PrintableMessage(const std::string& text);

}  // namespace qorva::cli
