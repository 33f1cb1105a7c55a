// qorva's main(): its options, the table of commands, and the run of the one named.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "version.h"

namespace qorva::cli {
namespace {

// Compares the name exactly against each entry of the command table and returns nullptr when none
// matches. Main uses that to tell a mistyped command apart from an option.
const Command* FindCommand(const std::string& name) {
  for (const Command* c : Commands())
    if (name == c->name) return c;
  return nullptr;
}

int UsageError(const std::string& command, const std::string& message) {
  return cli::UsageError("qorva", command, message);
}

int Main(int argc, char** argv) {
  CLI::App app("Checks holder report files and seals them into envelopes.", "qorva");
  app.set_help_flag("-h,--help", "show this help and exit");
  bool version = false;
  app.add_flag("-V,--version", version, "show the version and exit");
  // At most one subcommand may appear. None is also allowed, so that -V or --help parses on its
  // own.
  app.require_subcommand(0, 1);
  app.allow_windows_style_options(false);  // "/data/r.txt" is a file on Windows too
  app.footer(
      "Run 'qorva COMMAND --help' for a command's options and exit statuses.\n"
      "\n"
      "Exit status:\n"
      "  0   success\n"
      "  1   some report fails: nothing to encrypt\n"
      "  2   the file was rejected, could not be read, or the command failed\n"
      "  64  bad command line\n"
      "  130 interrupted");
  app.get_formatter()->column_width(24);

  std::vector<std::pair<CLI::App*, CommandRun>> runs;
  for (const Command* c : Commands()) {
    CLI::App* sub = app.add_subcommand(c->name, c->summary);
    sub->set_help_flag("-h,--help", "show this help and exit");
    sub->footer(c->footer);
    // The setup call binds the command's options to its own subcommand and returns what to run
    // after parsing. Pairing the two lets the final loop find the parsed one.
    runs.emplace_back(sub, c->setup(*sub));
  }

  // With no arguments at all, help goes to stderr with the usage status. An explicit 'help' prints
  // to stdout and succeeds.
  if (argc < 2) {
    std::fputs(app.help().c_str(), stderr);
    return kExitUsage;
  }
  const std::string first = argv[1];
  if (first == "help") {
    std::fputs(app.help().c_str(), stdout);
    return kExitOk;
  }
  const Command* named = FindCommand(first);
  // A first word that is neither a command nor an option is reported here, before CLI11 sees it.
  // For example, 'qorva shw' gives "unknown command 'shw'". Words starting with '-', and an empty
  // word, go on to the parser.
  if (!named && !first.empty() && first[0] != '-')
    return UsageError("", "unknown command '" + first + "'");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // The command's name is only known when argv[1] named one exactly; otherwise the error carries
    // no command name.
    return UsageError(named ? named->name : "", e.what());
  }
  if (version) {
    std::printf("qorva %s\n%s\n", QORVA_VERSION, QORVA_COPYRIGHT);
    return kExitOk;
  }
  // Since at most one subcommand can be parsed, the first parsed entry is the one to run.
  for (auto& [sub, run] : runs)
    if (sub->parsed()) return run();
  return UsageError("", "no command given");
}

}  // namespace

int QorvaMain(int argc, char** argv) {
  const int status = Main(argc, argv);
  // A full disk must not pass for a complete report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "qorva: error: cannot write the output\n");
    // A failed write of the output replaces whatever status the command returned, success
    // included.
    return kExitRejected;
  }
  return status;
}

}  // namespace qorva::cli
