/*
 * Runs qorva-open, which either makes a key pair or opens envelopes. OpenMain first checks the
 * command line, then reads every private key once through UseKeys, which asks for a pass phrase at
 * most once through PassPhraseSource. It then hands the keys to the shared TKVXDecryption instance
 * as index callbacks. Only after that does it call OpenOne for each envelope. OpenOne decrypts
 * into a private working folder and moves the report into place with Place. Interrupts are caught
 * before anything else, and Interrupted() is checked after each envelope so that a signal ends the
 * whole run.
 */
#include "open_program.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AtomicOutput.h"
#include "CipherMethods.h"
#include "interrupt.h"
#include "platform.h"
#include "program.h"
#include "progress_line.h"
#include "uKVXDecrypt.h"
#include "uKVXFileUtils.h"
#include "uKVXPrivateKey.h"
#include "version.h"
#include "w_dialog.h"

namespace qorva::cli {
namespace {

namespace fs = std::filesystem;

const char* const kSummary =
    "Opens envelopes with the administrator's private keys, or makes a key pair.";

// The program's three forms in place of the option library's one usage line.
class OpenFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: qorva-open ENVELOPE --output FILE --key KEYFILE... [OPTIONS]\n"
           "       qorva-open ENVELOPE... --output-dir DIR --key KEYFILE... [OPTIONS]\n"
           "       qorva-open --new-keys DIR [--passphrase-file FILE]\n";
  }
};

const char* const kFooter =
    "Each envelope's report goes to FILE, or to DIR/<envelope name without .HDE>.txt; an\n"
    "existing file is replaced only with --force. With several envelopes, one that cannot\n"
    "be opened is reported and skipped, and a summary line ends the run.\n"
    "The keys are tried in the order given: the newer key first, then the older one. A key\n"
    "file is an armoured private key block or a PEM PKCS#8 private key, readable by its\n"
    "owner only; a key protected by a pass phrase takes it from --passphrase-file (its first\n"
    "line) or, on a terminal, from a prompt. --new-keys asks for one on a terminal (empty for\n"
    "none).\n"
    "\n"
    "Exit status:\n"
    "  0   every envelope opened (or the key pair was written)\n"
    "  2   some envelope not opened, or the key pair not written: nothing written for it\n"
    "  64  bad command line\n"
    "  130 interrupted (Ctrl-C); 128+N for signal N: 129 hang-up, 131 quit,\n"
    "      141 broken pipe, 143 terminate. No working file left.";

// The longest pass phrase read, in bytes.
constexpr std::size_t kPassPhraseLimit = 1024;

// The empty command makes the hint read "Run 'qorva-open --help'"; exit status 64.
int Usage(const std::string& message) { return UsageError("qorva-open", "", message); }

// Prints the error and returns kExitRejected, 2.
int Fail(const std::string& message) { return Failure("qorva-open", message); }

// A warning is only printed; it never changes the exit status.
void Warn(const std::string& message) {
  std::fprintf(stderr, "qorva-open: warning: %s\n", PrintableMessage(message).c_str());
}

// Moves `report` to `output` in one step; without `force` an output that appeared meanwhile
// is not replaced either.
std::string Place(const std::string& report, const std::string& output, bool force) {
  // Returns an empty string on success and otherwise the reason. TReplace::Never repeats OpenOne's
  // existence check at the moment of the move, and a clash found then gets the same --force
  // message.
  try {
    PlaceFile(report, output, force ? TReplace::Over : TReplace::Never);
    return {};
  } catch (const Error& e) {
    if (e.Reason() == std::errc::file_exists) return output + " exists; use --force to replace it";
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The first line of a pass phrase file, without its line feed (as openssl's "file:" reads it).
SecretBytes ReadPassPhraseFile(const std::string& path) {
  // Opened in binary mode and read byte by byte up to the first line feed or the end of the file.
  // The size check comes before each push, so exactly 1024 bytes are accepted and a 1025th byte
  // fails. The file is closed before either throw.
  std::FILE* f = platform::OpenStdioFile(path, "rb");
  if (!f) throw Error(ErrorKind::Io, "cannot read " + path + ": " + std::strerror(errno));
  SecretBytes phrase;
  phrase.reserve(kPassPhraseLimit);
  for (int ch; (ch = std::fgetc(f)) != EOF && ch != '\n';) {
    if (phrase.size() == kPassPhraseLimit) {
      std::fclose(f);
      throw Error(ErrorKind::Damaged, path + ": the pass phrase is longer than " +
                                          std::to_string(kPassPhraseLimit) + " bytes");
    }
    phrase.push_back(static_cast<std::uint8_t>(ch));
  }
  std::fclose(f);
  // A file that is empty or starts with a line feed is refused, rather than read as "no pass
  // phrase".
  if (phrase.empty())
    throw Error(ErrorKind::Damaged, path + " holds no pass phrase on its first line");
  return phrase;
}

// A pass phrase typed on the terminal, not shown.
SecretBytes AskPassPhrase(const std::string& prompt) {
  // The full buffer is allocated up front for ReadHiddenLine to fill; resize then trims it to the
  // n bytes read.
  SecretBytes phrase(kPassPhraseLimit);
  std::error_code ec;
  const std::size_t n =
      platform::ReadHiddenLine(prompt, reinterpret_cast<char*>(phrase.data()), phrase.size(), ec);
  // An interrupted read becomes Cancelled, so callers report an interrupt rather than an I/O
  // failure.
  if (ec == std::errc::interrupted) throw Cancelled();
  if (ec) throw Error(ErrorKind::Io, WithReason("cannot read the pass phrase", ec), ec);
  phrase.resize(n);
  return phrase;
}

// The pass phrase of the call's protected keys: from --passphrase-file or the terminal,
// asked for once whatever the number of keys.
class PassPhraseSource {
 public:
  explicit PassPhraseSource(std::string file) : file_(std::move(file)) {}

  // phrase_ is cached only after it was read successfully; a failed read leaves known_ false, so
  // the next key tries again. Every key gets the same phrase.
  SecretBytes operator()(const std::string& keyFile) {
    if (!known_) {
      if (!file_.empty())
        phrase_ = ReadPassPhraseFile(file_);
      else if (platform::CanAskOnTerminal())
        phrase_ = AskPassPhrase("Pass phrase for " + PrintableName(keyFile) + ": ");
      else
        throw Error(ErrorKind::Damaged, keyFile +
                                            " is protected by a pass phrase: give it with "
                                            "--passphrase-file FILE, or run on a terminal");
      known_ = true;
    }
    return phrase_;
  }

 private:
  // Empty means the phrase is asked for on the terminal.
  std::string file_;
  // True once phrase_ holds the answer, even when the typed phrase is empty.
  bool known_ = false;
  SecretBytes phrase_;
};

// With no --passphrase-file and no terminal, the phrase stays empty and the key pair is written
// without protection.
int MakeKeys(const std::string& dir, const std::string& passPhraseFile) {
  SecretBytes phrase;
  try {
    if (!passPhraseFile.empty()) {
      phrase = ReadPassPhraseFile(passPhraseFile);
    } else if (platform::CanAskOnTerminal()) {
      phrase = AskPassPhrase("Pass phrase for the new private key (empty for none): ");
      // The confirmation is asked only for a non-empty phrase: pressing Enter at once writes an
      // unprotected key after a single prompt.
      if (!phrase.empty() && AskPassPhrase("The same pass phrase again: ") != phrase)
        return Fail("the two pass phrases differ; nothing was written");
    }
    WriteNewKeyPair(dir, phrase);
  } catch (const Cancelled&) {
    std::fprintf(stderr, "qorva-open: interrupted; nothing was written\n");
    return InterruptedExitStatus();
  } catch (const std::exception& e) {
    return Fail(std::string(e.what()) + "; nothing was written");
  }
  const fs::path folder = platform::PathFromUtf8(dir);
  const std::string privateKey = platform::PathToUtf8(folder / "private.key");
  // The warning is shown only when someone was asked on the terminal and chose no phrase.
  if (phrase.empty() && passPhraseFile.empty() && platform::CanAskOnTerminal())
    Warn(privateKey + " is not protected by a pass phrase");
  // The public key path goes on the first stdout line and the private key path on the second.
  std::printf("%s\n%s\n", platform::PathToUtf8(folder / "public.key").c_str(), privateKey.c_str());
  return kExitOk;
}

// Reads every key once. A key whose pass phrase is wrong is said and passed over, so that the
// next may still open what it sealed; the call fails only when no key is left.
std::string UseKeys(const std::vector<std::string>& keyFiles, const std::string& passPhraseFile) {
  PassPhraseSource passPhrase(passPhraseFile);
  // The lambda refers to the local source, so one cached phrase serves every key read in this
  // call.
  PassPhraseFn ask = [&passPhrase](const std::string& keyFile) { return passPhrase(keyFile); };
  std::vector<std::vector<std::string>> blocks;
  std::string wrong;
  try {
    for (const std::string& keyFile : keyFiles) {
      try {
        // Example: with keys A and B both having a wrong phrase and C opening, A's message is
        // warned when B fails, and B's is warned below, just before the keys are used.
        blocks.push_back(ReadPrivateKeyFile(keyFile, ask));
      } catch (const Error& e) {
        // Any other failure, such as an unreadable file, ends the whole call through the outer
        // catch.
        if (e.Kind() != ErrorKind::KeyMismatch) throw;
        if (!wrong.empty()) Warn(wrong);
        wrong = e.what();
      }
    }
  } catch (...) {
    // The keys read before the one that failed are not kept: nothing is left of them.
    for (auto& block : blocks) WipeLines(block);
    throw;
  }
  // When every key had a mismatch, the last message becomes the caller's failure and the earlier
  // ones have already been printed.
  if (blocks.empty()) return wrong;
  if (!wrong.empty()) Warn(wrong);
  // The blocks are moved, so this function keeps no copy of them.
  UsePrivateKeys(std::move(blocks));
  return {};
}

// The report of `envelope` as a file in `dir`: its name without ".HDE", and ".txt".
std::string OutputIn(const std::string& dir, const std::string& envelope) {
  // Only the final path part is used, so "in/a.HDE" with DIR "out" gives "out/a.txt".
  std::string name = platform::PathToUtf8(platform::PathFromUtf8(envelope).filename());
  // The extension test ignores case: "x.hde" becomes "x.txt". A name of exactly ".HDE" keeps its
  // extension and becomes ".HDE.txt".
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (ext == ".HDE") name.resize(name.size() - 4);
  }
  return platform::PathToUtf8(platform::PathFromUtf8(dir) / platform::PathFromUtf8(name + ".txt"));
}

// Opens one envelope into `output`; empty when it did, else why not (nothing written).
std::string OpenOne(const std::string& envelope, const std::string& output, bool force,
                    bool quiet) {
  std::error_code ec;
  const fs::path envelopePath = platform::PathFromUtf8(envelope);
  const fs::path outputPath = platform::PathFromUtf8(output);
  // The checks run before any working folder or progress line exists, so each refusal costs
  // nothing and leaves nothing behind.
  if (fs::is_directory(envelopePath, ec)) return envelope + " is a folder, not an envelope";
  if (!fs::is_regular_file(envelopePath, ec)) return envelope + ": no such envelope file";
  {
    // Said up front, in the envelope's own terms, rather than as a working file's error later.
    std::FILE* f = platform::OpenStdioFile(envelope, "rb");
    if (!f) return "cannot read " + envelope + ": " + std::strerror(errno);
    char magic[4] = {};
    // The first four bytes must be the zip local-file-header signature; a shorter file fails the
    // fread comparison.
    const bool zip = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "PK\3\4", 4) == 0;
    std::fclose(f);
    if (!zip) return envelope + " is not an envelope (not a zip archive)";
  }
  if (fs::is_directory(outputPath, ec)) return output + " is a folder";
  // symlink_status is used so that a dangling symbolic link also counts as an existing output.
  if (fs::exists(fs::symlink_status(outputPath, ec)) && !force)
    return output + " exists; use --force to replace it";
  const fs::path folder = outputPath.parent_path();
  // An output given as a bare name has an empty parent, meaning the current folder, which is
  // accepted.
  if (!folder.empty() && !fs::is_directory(folder, ec))
    return "no folder " + platform::PathToUtf8(folder) + " for " + output;

  // The report is first written in this folder and only moved to `output` once it is complete.
  platform::PrivateFolder work("qorva-open");
  if (work.path().empty()) return "cannot make a working folder: " + work.error().message();

  TKVXDecryption* env = TKVXDecryption::Instance();
  ProgressLine progress(stderr, ProgressLine::ShownOn(stderr, quiet));
  std::error_code sizeError;
  const auto size = fs::file_size(envelopePath, sizeError);
  // When the size cannot be read, 0 tells ProgressLine that the input size is unknown.
  progress.Start("Opening", sizeError ? 0 : size);
  // The reporter is set again for each envelope, because each call owns its own ProgressLine.
  env->SetProgress(progress.Reporter(true));
  bool opened = false;
  std::string why;
  try {
    opened = env->TwoFishRSADigitalEnvelope("decrypt", envelope, "Report.txt", work.path(), false);
  } catch (const std::exception& e) {
    why = e.what();
  }
  progress.Finish();
  // This is checked before `opened`, so an interrupt is reported as such whatever the decryption
  // returned.
  if (Interrupted()) return "interrupted";
  if (!opened) return "cannot open " + envelope + (why.empty() ? "" : ": " + why);
  // The path in the working folder matches the "Report.txt" name passed to the decryption call
  // above.
  return Place(work.path() + "/Report.txt", output, force);
}

}  // namespace

int OpenMain(int argc, char** argv) {
  // First of all, so that no interrupt can leave a working folder behind.
  CatchInterrupts();
  std::vector<std::string> envelopes, keyFiles;
  std::string output, outputDir, newKeys, passPhraseFile;
  bool force = false, quiet = false, version = false;
  CLI::App app{kSummary, "qorva-open"};
  app.formatter(std::make_shared<OpenFormatter>());
  app.set_help_flag("-h,--help", "show this help and exit");
  app.add_flag("-V,--version", version, "show the version and exit");
  app.allow_windows_style_options(false);  // "/data/x.HDE" is a file on Windows too
  app.footer(kFooter);
  // label("REQUIRED", "") drops the marker that the option library would add after required
  // options.
  app.get_formatter()->column_width(24);
  app.get_formatter()->label("REQUIRED", "");
  app.add_option("ENVELOPE", envelopes, "the envelopes (.HDE files) to open")->type_name("");
  app.add_option("--output", output, "where the report of a single envelope goes")
      ->type_name("FILE");
  app.add_option("--output-dir", outputDir, "where the reports of the envelopes go")
      ->type_name("DIR");
  app.add_option("--key", keyFiles, "a private key file (repeat it for an older key)")
      ->type_name("KEYFILE")
      ->allow_extra_args(false);
  app.add_option("--passphrase-file", passPhraseFile,
                 "the pass phrase of protected keys: the file's first line")
      ->type_name("FILE");
  app.add_flag("--force", force, "replace a report file that exists");
  app.add_flag("--quiet", quiet, "no progress indicator (shown on a terminal for long work)");
  app.add_option("--new-keys", newKeys, "make a key pair in DIR: public.key and private.key")
      ->type_name("DIR");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  // This is checked before any other rule, so --version works whatever else is given.
  if (version) {
    std::printf("qorva-open %s\n%s\n", QORVA_VERSION, QORVA_COPYRIGHT);
    return kExitOk;
  }

  if (!newKeys.empty()) {
    // --passphrase-file and --quiet may still accompany --new-keys.
    if (!envelopes.empty() || !output.empty() || !outputDir.empty() || !keyFiles.empty() || force)
      return Usage("--new-keys takes no envelope, --output, --output-dir, --key or --force");
    return MakeKeys(newKeys, passPhraseFile);
  }
  // Every usage error below exits with 64 before any file or key is touched.
  if (envelopes.empty()) return Usage("no envelope given");
  if (!output.empty() && !outputDir.empty())
    return Usage("give --output or --output-dir, not both");
  if (output.empty() && outputDir.empty())
    return Usage("no output given (--output FILE, or --output-dir DIR)");
  if (!output.empty() && envelopes.size() > 1)
    return Usage("--output takes a single envelope; give --output-dir DIR for several");
  if (keyFiles.empty()) return Usage("no private key given (--key KEYFILE)");

  std::error_code ec;
  // The folder is checked before the keys, so no pass phrase is asked for a run that cannot write.
  if (!outputDir.empty() && !fs::is_directory(platform::PathFromUtf8(outputDir), ec))
    return Fail("no folder " + outputDir + "; nothing was written");

  try {
    // The keys are read once for all envelopes, before the first one is opened.
    const std::string problem = UseKeys(keyFiles, passPhraseFile);
    if (!problem.empty()) return Fail(problem + "; nothing was written");
  } catch (const Cancelled&) {
    std::fprintf(stderr, "qorva-open: interrupted; nothing was written\n");
    return InterruptedExitStatus();
  } catch (const std::exception& e) {
    return Fail(std::string(e.what()) + "; nothing was written");
  }

  // Messages go to stderr; the installation question is answered No, so nothing waits.
  StderrMessageHelper messages(false);
  SetMessages(&messages);
  TKVXDecryption* env = TKVXDecryption::Instance();
  std::vector<TKVXDecryption::KeyBlockFn> keys;
  // Each closure captures its own index by value, so it returns block i whenever the decryption
  // calls it.
  for (std::size_t i = 0; i < PrivateKeyCount(); ++i)
    keys.push_back([i] { return PrivateKeyBlock(i); });
  env->SetPrivateKeys(std::move(keys));

  if (!output.empty()) {
    // In this single-envelope form, an interrupt or a failure gives the same "nothing was written"
    // wording.
    const std::string problem = OpenOne(envelopes[0], output, force, quiet);
    if (Interrupted()) {
      std::fprintf(stderr, "qorva-open: interrupted; nothing was written\n");
      return InterruptedExitStatus();
    }
    if (!problem.empty()) return Fail(problem + "; nothing was written");
    std::printf("%s\n", output.c_str());
    return kExitOk;
  }

  std::size_t opened = 0;
  std::set<std::string> written;  // two envelopes of one name never share a report
  for (const std::string& envelope : envelopes) {
    const std::string target = OutputIn(outputDir, envelope);
    std::string problem;
    // Two envelopes with the same file name in different folders, such as a/R.HDE and b/R.HDE,
    // both map to DIR/R.txt; the second one is skipped.
    if (written.count(target))
      problem = target + " was written for another envelope of this run";
    else
      problem = OpenOne(envelope, target, force, quiet);
    // An interrupt ends the whole run; envelopes already placed stay, and the count says how many
    // there were.
    if (Interrupted()) {
      std::fprintf(stderr, "qorva-open: interrupted; %zu of %zu envelopes opened\n", opened,
                   envelopes.size());
      return InterruptedExitStatus();
    }
    if (!problem.empty()) {
      std::fprintf(stderr, "qorva-open: error: %s; skipped\n", PrintableMessage(problem).c_str());
      continue;
    }
    written.insert(target);
    ++opened;
    std::printf("%s\n", target.c_str());
    // Each path is flushed as soon as it is written, so a reader of the pipe sees it before the
    // next envelope starts.
    std::fflush(stdout);
  }
  std::fprintf(stderr, "qorva-open: %zu of %zu envelopes opened, %zu not opened\n", opened,
               envelopes.size(), envelopes.size() - opened);
  // One skipped envelope is enough for exit status 2.
  return opened == envelopes.size() ? kExitOk : kExitRejected;
}

}  // namespace qorva::cli
