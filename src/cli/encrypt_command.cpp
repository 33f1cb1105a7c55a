// qorva encrypt FILE... [--output-dir DIR]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "EnvelopeName.h"
#include "check_report.h"
#include "cli_session.h"
#include "command.h"
#include "interrupt.h"
#include "platform.h"
#include "uKVXDecrypt.h"
#include "uKVXFileUtils.h"

namespace qorva::cli {
namespace {

struct EncryptOptions {
  std::vector<std::string> files;
  std::string output_dir = ".";
  bool quiet = false;
};

std::string OutputDir(const EncryptOptions& o) { return o.output_dir.empty() ? "." : o.output_dir; }

// Checks `file` and seals it as `envelope` when every report passes; its exit status.
// Interrupts must be caught already. `several`: one of several files, named in messages.
int EncryptFile(const std::string& file, const std::string& envelope, bool quiet, bool several) {
  // The session's message helper answers the installation question No: nothing waits.
  CliSession session;
  ProgressLine progress(stderr, ProgressLine::ShownOn(stderr, quiet));
  session.SetProgress(&progress);
  if (several) session.SetSubject(file);
  if (!session.Load(file)) {
    ShowOffendingLine(session.rejection());
    return kExitRejected;
  }
  if (!session.checked().all_pass()) {
    std::fputs(ReportTable(session.checked(), false).c_str(), stderr);
    std::fprintf(stderr, "qorva: error: not encrypted: some reports of %s do not pass.\n",
                 PrintableName(file).c_str());
    return kExitFailed;
  }

  bool ok = false;
  if (!Interrupted()) {
    TKVXDecryption* env = TKVXDecryption::Instance();
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::PathFromUtf8(file), ec);
    progress.Start("Sealing", ec ? 0 : size);
    env->SetProgress(progress.Reporter(true));
    // The envelope works in a private folder of its own under the temporary folder.
    try {
      ok = env->TwoFishRSADigitalEnvelope("encrypt", file, envelope);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qorva: error: %s\n", PrintableMessage(e.what()).c_str());
    }
    env->SetProgress(nullptr);
  }
  progress.Finish();
  session.ReportMessages(!ok);
  if (!ok && Interrupted()) {
    if (several)
      std::fprintf(stderr, "qorva: interrupted; no envelope of %s or of the files after it.\n",
                   PrintableName(file).c_str());
    else
      std::fprintf(stderr, "qorva: interrupted; no file has been created.\n");
    return InterruptedExitStatus();
  }
  if (!ok) {
    std::fprintf(stderr, "qorva: error: %sencryption failed; no file has been created.\n",
                 several ? (PrintableName(file) + ": ").c_str() : "");
    return kExitRejected;
  }
  std::printf("%s\n", envelope.c_str());
  return kExitOk;
}

int RunEncrypt(const EncryptOptions& o) {
  // From here on a signal stops the run cleanly instead of ending the program.
  CatchInterrupts();
  const std::string& file = o.files.front();
  return EncryptFile(file, EnvelopePathFor(OutputDir(o), file), o.quiet, false);
}

// The envelope's name as a case-blind file system sees it.
std::string FoldedName(const std::string& envelope) {
  std::string name = platform::PathToUtf8(platform::PathFromUtf8(envelope).filename());
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return name;
}

// Each file on its own, the worst status. Files whose envelopes would take one name (also
// one that differs in case only) are refused before any is written: one would replace the
// other.
int RunEncryptFiles(const EncryptOptions& o) {
  CatchInterrupts();
  std::vector<std::string> envelopes;
  for (const std::string& file : o.files) envelopes.push_back(EnvelopePathFor(OutputDir(o), file));
  std::vector<bool> clash(o.files.size(), false);
  for (std::size_t i = 0; i < o.files.size(); ++i)
    for (std::size_t j = i + 1; j < o.files.size(); ++j)
      if (FoldedName(envelopes[i]) == FoldedName(envelopes[j])) clash[i] = clash[j] = true;
  int status = kExitOk;
  for (std::size_t i = 0; i < o.files.size(); ++i) {
    if (!clash[i]) continue;
    std::fprintf(stderr,
                 "qorva: error: not encrypted: %s: another file given would also be sealed as "
                 "%s.\n",
                 PrintableName(o.files[i]).c_str(), PrintableName(envelopes[i]).c_str());
    status = kExitRejected;
  }
  for (std::size_t i = 0; i < o.files.size(); ++i) {
    if (clash[i]) continue;
    if (Interrupted()) {
      std::fprintf(stderr, "qorva: interrupted; no envelope of %s or of the files after it.\n",
                   PrintableName(o.files[i]).c_str());
      return InterruptedExitStatus();
    }
    const int sealed = EncryptFile(o.files[i], envelopes[i], o.quiet, true);
    if (sealed > kExitUsage) return sealed;  // interrupted, and said so
    status = std::max(status, sealed);
  }
  return status;
}

CommandRun SetupEncrypt(CLI::App& app) {
  auto o = std::make_shared<EncryptOptions>();
  app.add_option("FILE", o->files, "the holder report files, each sealed on its own")
      ->required()
      ->type_name("");
  app.add_option("--output-dir", o->output_dir,
                 "where the envelope goes (default: the current folder)")
      ->type_name("DIR");
  app.add_flag("--quiet", o->quiet, "no progress indicator (shown on a terminal for long work)");
  return [o] { return o->files.size() == 1 ? RunEncrypt(*o) : RunEncryptFiles(*o); };
}

}  // namespace

const Command kEncryptCommand{
    "encrypt",
    "Checks a holder report file and, when every report passes, seals it into an "
    "envelope.",
    "The envelope is DIR/<file name without its extension>.HDE; its path is printed.\n"
    "\n"
    "Exit status:\n"
    "  0   the envelope was written\n"
    "  1   refused: some report fails (summary mismatch or score below 75)\n"
    "  2   the file was rejected, or the envelope could not be made\n"
    "  64  bad command line\n"
    "  130 interrupted (Ctrl-C); 128+N for signal N: 129 hang-up, 131 quit,\n"
    "      141 broken pipe, 143 terminate. No envelope, no working file left.\n"
    "\n"
    "With several files, each is checked and sealed on its own (the envelopes' paths are\n"
    "printed as they are written) and the exit status is the worst of the files' (2 over 1\n"
    "over 0). Files that would give one envelope name are refused before any is written.\n",
    SetupEncrypt};

}  // namespace qorva::cli
