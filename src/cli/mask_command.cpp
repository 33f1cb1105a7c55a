// qorva mask FILE --output OUT
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "ReportMask.h"
#include "command.h"
#include "interrupt.h"
#include "progress_line.h"

namespace qorva::cli {
namespace {

// Filled by the parser through SetupMask and read once by RunMask; quiet only turns off the
// progress line.
struct MaskOptions {
  std::string file, output;
  bool quiet = false;
};

int RunMask(const MaskOptions& o) {
  // A signal stops the copy cleanly: the unfinished file goes.
  CatchInterrupts();
  // The line is drawn on stderr, and only on a terminal without --quiet, so stdout carries nothing
  // but the output path.
  ProgressLine progress(stderr, ProgressLine::ShownOn(stderr, o.quiet));
  progress.Start("Masking");
  try {
    // Reporter(true) makes a progress call throw Cancelled once an interrupt has arrived, which
    // ends the copy through the first catch below.
    WriteMaskedReport(o.file, o.output, progress.Reporter(true));
  } catch (const Cancelled&) {
    // The progress line is erased before the message so that the message starts on a clean line.
    progress.Finish();
    std::fprintf(stderr, "qorva: interrupted; no file has been written.\n");
    return InterruptedExitStatus();
  } catch (const std::exception& e) {
    progress.Finish();
    return Failure("qorva", std::string(e.what()) + "; no file has been written.");
  }
  progress.Finish();
  // Reached only when the copy succeeded; PrintableName lets a name that is not UTF-8 still print
  // readably.
  std::printf("%s\n", PrintableName(o.output).c_str());
  return kExitOk;
}

CommandRun SetupMask(CLI::App& app) {
  auto o = std::make_shared<MaskOptions>();
  app.add_option("FILE", o->file, "the holder report file")->required()->type_name("");
  app.add_option("--output", o->output, "where the copy goes (never FILE itself)")
      ->required()
      ->type_name("OUT");
  app.add_flag("--quiet", o->quiet, "no progress indicator (shown on a terminal for long work)");
  // The shared_ptr keeps the options alive after SetupMask returns, until the parser has filled
  // them and the returned run is called.
  return [o] { return RunMask(*o); };
}

}  // namespace

const Command kMaskCommand{
    "mask",
    "Writes a copy of a holder report without the owners' personal data that checks exactly "
    "like the original.",
    "Kept: line breaks, line lengths, record types and every column a check reads (amounts,\n"
    "counts, codes, dates, flags, tax ID, holder name, phones, software fields). Owners' names,\n"
    "addresses and cities, holder contacts' names and e-mails, box descriptions and every\n"
    "column no check reads lose their letters and digits (to X and 0); spaces and punctuation\n"
    "stay, so `qorva check` gives the same result on the copy. OUT is written whole or not at\n"
    "all; its path is printed.\n"
    "\n"
    "Exit status:\n"
    "  0   the copy was written\n"
    "  2   FILE could not be read, or OUT not written (or OUT is FILE)\n"
    "  64  bad command line\n",
    SetupMask};

}  // namespace qorva::cli
