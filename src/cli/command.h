// The sub-commands of `qorva`: each lives in its own <name>_command.cpp and is listed in the
// table of commands.cpp, the one place that names them all.
#pragma once

#include <functional>
#include <span>

#include "program.h"

namespace CLI {
class App;
}

namespace qorva::cli {

// Runs a command once its options have been parsed; returns the exit status.
using CommandRun = std::function<int()>;

struct Command {
  const char* name;
  const char* summary;  // one line for the command list and the top of its help
  const char* footer;   // the rest of its --help: what it writes, its exit statuses
  // Declares the command's options and arguments on `app` (bound to variables it owns) and
  // returns what runs the command once they are parsed.
  CommandRun (*setup)(CLI::App& app);
};

extern const Command kCheckCommand;
extern const Command kEncryptCommand;
extern const Command kShowCommand;
extern const Command kMaskCommand;

// Every command of qorva, in the order of its help.
std::span<const Command* const> Commands();

// qorva's main(): the command line parsed against the table, the command run, and a standard
// output that could not be written taken for a failure.
int QorvaMain(int argc, char** argv);

}  // namespace qorva::cli
