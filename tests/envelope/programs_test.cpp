// The command-line programs end to end: qorva encrypt seals, qorva-open opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "envelope_test_support.h"
#include "hand_made_envelope.h"
#include "platform_test_support.h"
#include "uKVXDecrypt.h"
#include "uKVXPrivateKey.h"
#include "uKVXPublicKey.h"
#include "w_dialog.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kSample = std::string(QORVA_SOURCE_DIR) + "/resources/sample/QORVA_SAMPLE.txt";
const std::string kFailing = std::string(QORVA_SOURCE_DIR) + "/resources/sample/QORVA_FAILING.txt";
const std::string kBroken = std::string(QORVA_SOURCE_DIR) + "/resources/sample/QORVA_BROKEN.txt";
// The key pair the build made for its test holder program (QORVA_BIN here).
const std::string kTestKeys = QORVA_TESTKEY_DIR;
const std::string kPrivateKey = kTestKeys + "/private.key";

std::vector<std::string> KeyFileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(platform::PathFromUtf8(dir)))
    names.insert(platform::PathToUtf8(entry.path().filename()));
  return names;
}

struct Outcome {
  int code;
  std::string out, err;
};

class ProgramsTest : public ::testing::Test {
 protected:
  ProgramsTest() : dir_("io"), tmp_("tmp") {}

  // Runs a program with its own temporary folder, so that leftovers there show.
  Outcome Exec(const std::string& program, const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += (joined.empty() ? "" : " ") + testing::ShellQuote(a);
    const testing::ScopedEnvironment temp(testing::kTempVariable, tmp_.path().string());
    const int code = testing::RunProgram(program, joined, dir_ / ".out", dir_ / ".err");
    Outcome r{code, ReadFile(dir_ / ".out"), ReadFile(dir_ / ".err")};
    fs::remove(dir_ / ".out");
    fs::remove(dir_ / ".err");
    return r;
  }
  Outcome Qorva(const std::vector<std::string>& args) { return Exec(QORVA_BIN, args); }
  Outcome Open(const std::vector<std::string>& args) { return Exec(QORVA_OPEN_BIN, args); }
  // qorva-open ENVELOPE --output OUTPUT --key (the test key), and any further arguments.
  Outcome OpenWithKey(const std::string& envelope, const std::string& output,
                      std::vector<std::string> more = {}) {
    std::vector<std::string> args = {envelope, "--output", output, "--key", kPrivateKey};
    args.insert(args.end(), more.begin(), more.end());
    return Open(args);
  }

  ScratchDir dir_;
  ScratchDir tmp_;
};

TEST_F(ProgramsTest, EncryptThenOpenGivesTheReportBack) {
  const Outcome sealed = Qorva({"encrypt", kSample, "--output-dir", dir_.path().string()});
  ASSERT_EQ(sealed.code, 0) << sealed.err;
  const std::string envelope = dir_ / "QORVA_SAMPLE.HDE";
  EXPECT_EQ(sealed.out, envelope + "\n");
  EXPECT_TRUE(tmp_.Names().empty());

  const std::string report = dir_ / "report.txt";
  const Outcome opened = OpenWithKey(envelope, report);
  ASSERT_EQ(opened.code, 0) << opened.err;
  EXPECT_TRUE(ReadFile(report) == ReadFile(kSample));
  EXPECT_TRUE(tmp_.Names().empty());

  // An existing output stays unless --force.
  WriteFile(report, "mine");
  const Outcome refused = OpenWithKey(envelope, report);
  EXPECT_EQ(refused.code, 2);
  EXPECT_THAT(refused.err, HasSubstr("--force"));
  EXPECT_EQ(ReadFile(report), "mine");
  EXPECT_EQ(OpenWithKey(envelope, report, {"--force"}).code, 0);
  EXPECT_TRUE(ReadFile(report) == ReadFile(kSample));
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"QORVA_SAMPLE.HDE", "report.txt"}));
}

TEST_F(ProgramsTest, EncryptRefusesOrFailsWithoutWriting) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {"a report fails", {"encrypt", kFailing, "--output-dir", dir_.path().string()}, 1},
      {"line error", {"encrypt", kBroken, "--output-dir", dir_.path().string()}, 2},
      {"missing file", {"encrypt", dir_ / "none.txt", "--output-dir", dir_.path().string()}, 2},
      {"missing output folder", {"encrypt", kSample, "--output-dir", dir_ / "none"}, 2},
      {"no file", {"encrypt"}, 64},
      {"unknown option", {"encrypt", kSample, "--fast"}, 64},
  };
  for (const Case& c : cases) {
    const Outcome r = Qorva(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_TRUE(dir_.Names().empty()) << c.name;
    EXPECT_TRUE(tmp_.Names().empty()) << c.name;
  }
}

// Several files: each sealed or refused on its own, the worst status; files that would give
// one envelope name are refused before anything is written.
TEST_F(ProgramsTest, EncryptSeveralFiles) {
  ScratchDir in("in");
  fs::create_directories(in.path() / "other");
  fs::copy_file(kSample, in / "passing.txt");
  fs::copy_file(kSample, in / "other/passing.txt");  // a second passing.HDE
  fs::copy_file(kSample, in / "ALSO.txt");
  fs::copy_file(kSample, in / "also.csv");  // ALSO.HDE once more, in another case
  fs::copy_file(kSample, in / "second.txt");
  const std::string out = dir_.path().string();
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int code;
    std::vector<std::string> written;  // in order
  };
  const Case cases[] = {
      {"all pass", {in / "passing.txt", in / "second.txt"}, 0, {"passing.HDE", "second.HDE"}},
      {"one fails", {kFailing, in / "passing.txt"}, 1, {"passing.HDE"}},
      {"one rejected", {in / "passing.txt", kBroken, kFailing}, 2, {"passing.HDE"}},
      {"one missing", {in / "none.txt", in / "second.txt"}, 2, {"second.HDE"}},
      {"same name",
       {in / "passing.txt", in / "second.txt", in / "other/passing.txt"},
       2,
       {"second.HDE"}},
      {"same name but for case", {in / "ALSO.txt", in / "also.csv"}, 2, {}},
      {"one file twice", {in / "second.txt", in / "second.txt"}, 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"encrypt", "--output-dir", out, "--quiet"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const Outcome r = Qorva(args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    // Each envelope's path as it is written, and nothing more.
    std::string paths;
    for (const std::string& name : c.written) paths += dir_ / name + "\n";
    EXPECT_EQ(r.out, paths) << c.name;
    EXPECT_EQ(dir_.Names(), std::set<std::string>(c.written.begin(), c.written.end())) << c.name;
    EXPECT_TRUE(tmp_.Names().empty()) << c.name;
    for (const std::string& name : c.written) fs::remove(dir_ / name);
  }

  // A name clash names the files; a refusal names its file.
  const Outcome clash =
      Qorva({"encrypt", "--output-dir", out, in / "ALSO.txt", in / "also.csv", kFailing});
  EXPECT_THAT(clash.err, HasSubstr("not encrypted: " + in / "ALSO.txt" + ": another file"));
  EXPECT_THAT(clash.err, HasSubstr("not encrypted: " + in / "also.csv" + ": another file"));
  EXPECT_THAT(clash.err, HasSubstr("not encrypted: some reports of " + kFailing));

  // What was sealed opens to the file given.
  ASSERT_EQ(Qorva({"encrypt", "--output-dir", out, in / "passing.txt", kFailing}).code, 1);
  ASSERT_EQ(OpenWithKey(dir_ / "passing.HDE", dir_ / "back.txt").code, 0);
  EXPECT_TRUE(ReadFile(dir_ / "back.txt") == ReadFile(kSample));
}

TEST_F(ProgramsTest, OpenRejectsWhatIsNoGoodEnvelope) {
  ASSERT_EQ(Qorva({"encrypt", kSample, "--output-dir", dir_.path().string()}).code, 0);
  const std::string whole = ReadFile(dir_ / "QORVA_SAMPLE.HDE");
  ScratchDir bad("bad");
  WriteFile(bad / "text.HDE", "plain text, not an envelope\r\n");
  WriteFile(bad / "truncated.HDE", whole.substr(0, whole.size() - 40));
  std::string flipped = whole;
  flipped[whole.size() / 2] ^= 0x01;
  WriteFile(bad / "flipped.HDE", flipped);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  const std::string out = dir_ / "out.txt";
  const std::string key = kPrivateKey;
  WriteFile(bad / "open.key", ReadFile(kPrivateKey));
  fs::permissions(bad / "open.key", fs::perms::group_read, fs::perm_options::add);
  WriteFile(bad / "pub.key", ReadFile(kTestKeys + "/public.key"));
  fs::permissions(bad / "pub.key", fs::perms::owner_read);
  const Case cases[] = {
      {"not an envelope", {bad / "text.HDE", "--output", out, "--key", key}, 2},
      {"truncated", {bad / "truncated.HDE", "--output", out, "--key", key}, 2},
      {"tampered", {bad / "flipped.HDE", "--output", out, "--key", key}, 2},
      {"missing", {bad / "none.HDE", "--output", out, "--key", key}, 2},
      {"key file missing",
       {dir_ / "QORVA_SAMPLE.HDE", "--output", out, "--key", bad / "no.key"},
       2},
#ifndef _WIN32  // access on Windows is the folder's access list, not a mode
      {"key file readable by others",
       {dir_ / "QORVA_SAMPLE.HDE", "--output", out, "--key", bad / "open.key"},
       2},
#endif
      {"a public key given",
       {dir_ / "QORVA_SAMPLE.HDE", "--output", out, "--key", bad / "pub.key"},
       2},
      {"no output", {bad / "text.HDE", "--key", key}, 64},
      {"no envelope", {"--output", out, "--key", key}, 64},
      {"no key", {dir_ / "QORVA_SAMPLE.HDE", "--output", out}, 64},
      {"two envelopes", {dir_ / "QORVA_SAMPLE.HDE", "--output", out, "--key", key, "x.HDE"}, 64},
      {"--key without a file", {dir_ / "QORVA_SAMPLE.HDE", "--output", out, "--key"}, 64},
      {"--new-keys with an envelope", {dir_ / "QORVA_SAMPLE.HDE", "--new-keys", bad / "k"}, 64},
  };
  for (const Case& c : cases) {
    const Outcome r = Open(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    EXPECT_NE(r.err, "") << c.name;
    EXPECT_FALSE(fs::exists(out)) << c.name;
    EXPECT_TRUE(tmp_.Names().empty()) << c.name;
  }
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"QORVA_SAMPLE.HDE"});
  EXPECT_FALSE(fs::exists(bad / "k"));
}

#ifndef _WIN32
// Starts `program` with TMPDIR = tmp_, sends `signal` once the run has a working folder there
// and returns its exit status (-1 when it did not exit by itself).
int RunAndSignal(const ScratchDir& tmp, const std::vector<std::string>& argv, int signal) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    std::freopen("/dev/null", "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  for (int i = 0; i < 20000 && tmp.Names().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ::kill(pid, signal);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#endif

// Ctrl-C, termination, a closed terminal, quit and a broken pipe all stop a run the same
// way: nothing written, no working file left, and 128 + the signal's number.
TEST_F(ProgramsTest, SignalsStopRunsAndLeaveNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX signals sent to a child process; the console handler has its own test";
#else
  // An envelope big enough that opening it takes a while.
  std::string report;
  for (int i = 0; report.size() < (20u << 20); ++i) {
    report += "2PROPERTY " + std::to_string(static_cast<long long>(i) * 7919 % 1000003) +
              " OWNER " + std::to_string(i % 977) + " LASTNAME FIRSTNAME\r\n";
  }
  WriteFile(dir_ / "big.txt", report);
  {
    RecordingMessageHelper quiet;
    TKVXDecryption::Instance()->SetPublicKey(
        [] { return KeyFileLines(kTestKeys + "/public.key"); });
    ASSERT_TRUE(TKVXDecryption::Instance()->TwoFishRSADigitalEnvelope(
        "encrypt", dir_ / "big.txt", dir_ / "big.HDE", tmp_.W(), false))
        << ::testing::PrintToString(quiet.texts());
  }
  // A passing report file that takes a while to check and seal: the sample many times over.
  const std::string sample = ReadFile(kSample);
  report.clear();
  for (int i = 0; i < 200; ++i) report += sample;
  WriteFile(dir_ / "passing.txt", report);
  report.clear();
  fs::remove(dir_ / "big.txt");
  ASSERT_TRUE(tmp_.Names().empty()) << ::testing::PrintToString(tmp_.Names());

  const std::string out = dir_ / "out.txt";
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    int signal;
  };
  const std::vector<std::string> open = {QORVA_OPEN_BIN, dir_ / "big.HDE", "--output", out,
                                         "--key",        kPrivateKey};
  const std::vector<std::string> seal = {QORVA_BIN, "encrypt", dir_ / "passing.txt", "--output-dir",
                                         dir_ / "sealed"};
  fs::create_directory(dir_ / "sealed");
  const Case cases[] = {
      {"open, Ctrl-C", open, SIGINT},     {"open, hang-up", open, SIGHUP},
      {"open, quit", open, SIGQUIT},      {"open, broken pipe", open, SIGPIPE},
      {"open, terminate", open, SIGTERM}, {"encrypt, hang-up", seal, SIGHUP},
      {"encrypt, quit", seal, SIGQUIT},   {"encrypt, broken pipe", seal, SIGPIPE},
  };
  int stopped = 0;
  for (const Case& c : cases) {
    const int code = RunAndSignal(tmp_, c.argv, c.signal);
    if (code == 0) {  // finished before the signal arrived: nothing to check but the result
      fs::remove(out);
      fs::remove_all(dir_ / "sealed");
      fs::create_directory(dir_ / "sealed");
      continue;
    }
    ++stopped;
    EXPECT_EQ(code, 128 + c.signal) << c.name;
    EXPECT_FALSE(fs::exists(out)) << c.name;
    EXPECT_TRUE(fs::is_empty(dir_ / "sealed")) << c.name;
    EXPECT_TRUE(tmp_.Names().empty()) << c.name << ::testing::PrintToString(tmp_.Names());
  }
  EXPECT_GT(stopped, 0);
#endif
}

TEST_F(ProgramsTest, NewKeysOpenWhatTheirPublicKeySealed) {
  const std::string keys = dir_ / "admin";
  const Outcome made = Open({"--new-keys", keys});
  ASSERT_EQ(made.code, 0) << made.err;
  const auto inKeys = [&](const char* name) {
    return platform::PathToUtf8(platform::PathFromUtf8(keys) / name);  // the system's separator
  };
  EXPECT_EQ(made.out, inKeys("public.key") + "\n" + inKeys("private.key") + "\n");
#ifndef _WIN32
  EXPECT_EQ(fs::status(keys + "/private.key").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ(KeyFileLines(keys + "/public.key").size(), 11u);

  // Never over an existing pair.
  const std::string privateBefore = ReadFile(keys + "/private.key");
  const Outcome again = Open({"--new-keys", keys});
  EXPECT_EQ(again.code, 2);
  EXPECT_THAT(again.err, HasSubstr("exists"));
  EXPECT_EQ(ReadFile(keys + "/private.key"), privateBefore);

  // An envelope sealed for the new pair, which is the older one now: it opens when both
  // keys are given, the newer first, and not with the newer key alone.
  WriteFile(dir_ / "r.txt", "sealed for the older key\r\n");
  {
    RecordingMessageHelper quiet;
    std::unique_ptr<TKVXDecryption> env(TKVXDecryptionTestAccess::Create());
    env->SetPublicKey([&] { return KeyFileLines(keys + "/public.key"); });
    ASSERT_TRUE(
        env->TwoFishRSADigitalEnvelope("encrypt", dir_ / "r.txt", dir_ / "r.HDE", tmp_.W(), false));
  }
  const std::string out = dir_ / "out.txt";
  const Outcome newerOnly = OpenWithKey(dir_ / "r.HDE", out);
  EXPECT_EQ(newerOnly.code, 2);
  EXPECT_FALSE(fs::exists(out));
  const Outcome both = OpenWithKey(dir_ / "r.HDE", out, {"--key", keys + "/private.key"});
  ASSERT_EQ(both.code, 0) << both.err;
  EXPECT_EQ(ReadFile(out), "sealed for the older key\r\n");
  EXPECT_TRUE(tmp_.Names().empty());
}

// qorva-open's help reads as qorva's: the same words for the shared options, the same
// layout, the exit statuses in the same table.
TEST_F(ProgramsTest, HelpNamesTheOptionsAndExitStatusesAsQorvaDoes) {
  const Outcome help = Open({"--help"});
  const Outcome qorva = Qorva({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* text :
       {"--output FILE", "--output-dir DIR", "--key KEYFILE", "--passphrase-file FILE", "--force",
        "--new-keys DIR", "  2   ", "--quiet"})
    EXPECT_THAT(help.out, HasSubstr(text));
  for (const char* shared :
       {"\nUsage: ", "\n  -h,--help             show this help and exit\n",
        "\n  -V,--version          show the version and exit\n", "\n\nExit status:\n  0   ",
        "\n  64  bad command line\n", "\n  130 interrupted"}) {
    EXPECT_THAT(qorva.out, HasSubstr(shared));
    EXPECT_THAT(help.out, HasSubstr(shared));
  }
  EXPECT_THAT(help.out, ::testing::Not(HasSubstr("Print this help")));
  EXPECT_EQ(Open({"-V"}).out.rfind("qorva-open ", 0), 0u);
}

// A pair of keys and a sealed envelope for it, made in-process with its public key.
void SealFor(const std::string& keys, const std::string& report, const std::string& envelope,
             const ScratchDir& tmp) {
  RecordingMessageHelper quiet;
  std::unique_ptr<TKVXDecryption> env(TKVXDecryptionTestAccess::Create());
  env->SetPublicKey([&] { return KeyFileLines(keys + "/public.key"); });
  ASSERT_TRUE(env->TwoFishRSADigitalEnvelope("encrypt", report, envelope, tmp.W(), false));
}

TEST_F(ProgramsTest, KeyProtectedByAPassPhraseFile) {
  const std::string keys = dir_ / "admin", key = keys + "/private.key";
  const std::string phrase = dir_ / "phrase", wrong = dir_ / "wrong";
  WriteFile(phrase, "correct horse battery\n");
  WriteFile(wrong, "correct horse\n");
  const Outcome made = Open({"--new-keys", keys, "--passphrase-file", phrase});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(KeyFileLines(key).front(), "-----BEGIN ENCRYPTED PRIVATE KEY-----");
#ifndef _WIN32
  if (testing::RunShell("openssl version >/dev/null 2>&1") == 0) {
    const std::string pkey = "openssl pkey -noout -in " + testing::ShellQuote(key) +
                             " 2>/dev/null </dev/null -passin file:";
    EXPECT_EQ(testing::RunShell(pkey + testing::ShellQuote(phrase)), 0);
    EXPECT_NE(testing::RunShell(pkey + testing::ShellQuote(wrong)), 0);
  }
#endif
  WriteFile(dir_ / "r.txt", "sealed for the protected key\r\n");
  SealFor(keys, dir_ / "r.txt", dir_ / "r.HDE", tmp_);
  ASSERT_EQ(Qorva({"encrypt", kSample, "--output-dir", dir_.path().string()}).code, 0);

  const std::string out = dir_ / "out.txt";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string says;  // on stderr
  };
  const Case cases[] = {
      {"wrong pass phrase",
       {dir_ / "r.HDE", "--output", out, "--key", key, "--passphrase-file", wrong},
       2,
       "wrong pass phrase for " + key},
      {"no pass phrase off a terminal",
       {dir_ / "r.HDE", "--output", out, "--key", key},
       2,
       "--passphrase-file"},
      {"missing pass phrase file",
       {dir_ / "r.HDE", "--output", out, "--key", key, "--passphrase-file", dir_ / "none"},
       2,
       "cannot read"},
      {"the older key still tried after a wrong pass phrase",
       {dir_ / "QORVA_SAMPLE.HDE", "--output", out, "--key", key, "--key", kPrivateKey,
        "--passphrase-file", wrong},
       0,
       "warning: wrong pass phrase for " + key},
      {"the right pass phrase",
       {dir_ / "r.HDE", "--output", out, "--key", key, "--passphrase-file", phrase},
       0,
       ""},
  };
  for (const Case& c : cases) {
    const Outcome r = Open(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.says)) << c.name;
    EXPECT_EQ(fs::exists(out), c.code == 0) << c.name;
    EXPECT_TRUE(tmp_.Names().empty()) << c.name;
    fs::remove(out);
  }
  ASSERT_EQ(OpenWithKey(dir_ / "r.HDE", out, {"--key", key, "--passphrase-file", phrase}).code, 0);
  EXPECT_EQ(ReadFile(out), "sealed for the protected key\r\n");
}

#ifndef _WIN32
// Runs argv on a pseudo-terminal, typing each of `answers` (and Enter) at each pass phrase
// prompt; returns the exit status and leaves what the terminal showed in `transcript`.
int OnTerminal(const ScratchDir& dir, const std::vector<std::string>& answers,
               const std::vector<std::string>& argv, std::string& transcript) {
  const std::string script = dir / "type_on_terminal.py";
  WriteFile(script, R"(import os, pty, select, sys
shown, count = sys.argv[1], int(sys.argv[2])
answers, argv = sys.argv[3:3 + count], sys.argv[3 + count:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(argv[0], argv)
out, answered = b"", set()
while True:
    ready, _, _ = select.select([fd], [], [], 60)
    if not ready:
        break
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    out += data
    start = out.rfind(b"\n") + 1
    line = out[start:]
    if b"phrase" in line and line.endswith(b": ") and start not in answered and answers:
        answered.add(start)
        os.write(fd, answers.pop(0).encode() + b"\n")
open(shown, "wb").write(out)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
)");
  std::string joined;
  for (const auto& a : answers) joined += " " + testing::ShellQuote(a);
  for (const auto& a : argv) joined += " " + testing::ShellQuote(a);
  const int code = testing::RunShell("python3 " + testing::ShellQuote(script) + " " +
                                     testing::ShellQuote(dir / "shown") + " " +
                                     std::to_string(answers.size()) + joined);
  transcript = ReadFile(dir / "shown");
  return code;
}
#endif

// On a terminal --new-keys asks for the pass phrase twice and opening asks once, neither
// showing what is typed.
TEST_F(ProgramsTest, KeyProtectedByAPassPhraseTypedOnATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal is a POSIX device";
#else
  if (testing::RunShell("python3 -c 'import pty' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not installed";
  const std::string keys = dir_ / "admin", key = keys + "/private.key";
  std::string shown;
  EXPECT_EQ(
      OnTerminal(dir_, {"s3cret word", "s3cret wore"}, {QORVA_OPEN_BIN, "--new-keys", keys}, shown),
      2);
  EXPECT_THAT(shown, HasSubstr("the two pass phrases differ"));
  EXPECT_FALSE(fs::exists(keys + "/private.key"));

  ASSERT_EQ(
      OnTerminal(dir_, {"s3cret word", "s3cret word"}, {QORVA_OPEN_BIN, "--new-keys", keys}, shown),
      0)
      << shown;
  EXPECT_THAT(shown, HasSubstr("The same pass phrase again: "));
  EXPECT_THAT(shown, ::testing::Not(HasSubstr("s3cret")));
  EXPECT_EQ(KeyFileLines(key).front(), "-----BEGIN ENCRYPTED PRIVATE KEY-----");

  WriteFile(dir_ / "r.txt", "typed\r\n");
  SealFor(keys, dir_ / "r.txt", dir_ / "r.HDE", tmp_);
  const std::string out = dir_ / "out.txt";
  const std::vector<std::string> open = {
      QORVA_OPEN_BIN, dir_ / "r.HDE", "--output", out, "--key", key};
  EXPECT_EQ(OnTerminal(dir_, {"s3cret wore"}, open, shown), 2);
  EXPECT_THAT(shown, HasSubstr("wrong pass phrase for " + key));
  EXPECT_FALSE(fs::exists(out));
  ASSERT_EQ(OnTerminal(dir_, {"s3cret word"}, open, shown), 0) << shown;
  EXPECT_THAT(shown, HasSubstr("Pass phrase for " + key + ": "));
  EXPECT_THAT(shown, ::testing::Not(HasSubstr("s3cret")));
  EXPECT_EQ(ReadFile(out), "typed\r\n");

  // An empty answer keeps the unprotected key, with a warning.
  ASSERT_EQ(OnTerminal(dir_, {""}, {QORVA_OPEN_BIN, "--new-keys", dir_ / "plain"}, shown), 0);
  EXPECT_THAT(shown, HasSubstr("is not protected by a pass phrase"));
  EXPECT_EQ(KeyFileLines(dir_ / "plain/private.key").front(),
            "-----BEGIN QORVA PRIVATE KEY BLOCK-----");
#endif
}

// Several envelopes in one call: each into DIR/<name>.txt, a damaged one reported and
// skipped, never over a file already there (nor one written earlier in the call).
TEST_F(ProgramsTest, ManyEnvelopesInOneCall) {
  const std::string in = dir_ / "in", out = dir_ / "out";
  fs::create_directories(in + "/sub");
  fs::create_directory(out);
  for (const char* name : {"A", "B"}) {
    fs::copy_file(kSample, in + "/" + name + ".txt");
    ASSERT_EQ(Qorva({"encrypt", in + "/" + name + ".txt", "--output-dir", in}).code, 0);
  }
  const std::string a = in + "/A.HDE", b = in + "/B.HDE", again = in + "/sub/A.HDE";
  fs::copy_file(a, again);
  const std::string whole = ReadFile(b);
  WriteFile(in + "/C.HDE", whole.substr(0, whole.size() / 2));

  const auto inOut = [&](const char* name) {
    return platform::PathToUtf8(platform::PathFromUtf8(out) / name);  // the system's separator
  };
  const Outcome first =
      Open({a, in + "/C.HDE", again, b, "--output-dir", out, "--key", kPrivateKey});
  EXPECT_EQ(first.code, 2) << first.err;
  EXPECT_EQ(first.out, inOut("A.txt") + "\n" + inOut("B.txt") + "\n");
  EXPECT_THAT(first.err, HasSubstr("C.HDE"));
  EXPECT_THAT(first.err, HasSubstr("written for another envelope"));
  EXPECT_THAT(first.err, HasSubstr("qorva-open: 2 of 4 envelopes opened, 2 not opened\n"));
  EXPECT_EQ(ReadFile(out + "/A.txt"), ReadFile(kSample));
  EXPECT_EQ(ReadFile(out + "/B.txt"), ReadFile(kSample));
  EXPECT_EQ(NamesIn(out), (std::set<std::string>{"A.txt", "B.txt"}));
  EXPECT_TRUE(tmp_.Names().empty());

  WriteFile(out + "/A.txt", "mine");
  const Outcome exists = Open({a, b, "--output-dir", out, "--key", kPrivateKey});
  EXPECT_EQ(exists.code, 2);
  EXPECT_THAT(exists.err, HasSubstr("A.txt exists; use --force"));
  EXPECT_EQ(ReadFile(out + "/A.txt"), "mine");
  const Outcome forced = Open({a, b, "--output-dir", out, "--key", kPrivateKey, "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_THAT(forced.err, HasSubstr("2 of 2 envelopes opened"));
  EXPECT_EQ(ReadFile(out + "/A.txt"), ReadFile(kSample));

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {"--output with two envelopes", {a, b, "--output", dir_ / "x.txt", "--key", kPrivateKey}, 64},
      {"--output and --output-dir",
       {a, "--output", dir_ / "x.txt", "--output-dir", out, "--key", kPrivateKey},
       64},
      {"no output folder", {a, b, "--output-dir", dir_ / "none", "--key", kPrivateKey}, 2},
  };
  for (const Case& c : cases) {
    const Outcome r = Open(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.txt")) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "none")) << c.name;
  }
}

// An envelope of 5 KB whose inner archive holds 400 MB of blanks, its ciphertext compressed
// once more: refused with its own message before anything is written.
TEST_F(ProgramsTest, SmallEnvelopeThatWouldExpandHugelyIsRefused) {
  const TestKeyPair keys = MakeTestKeyPair("1.0.0.0++2026-12-13 05:00:00");
  const std::string key = dir_ / "admin.key";
  WriteFile(key, KeyFileText(keys.privateBlock));
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ScratchDir parts("parts");
  {
    std::ofstream blanks(platform::PathFromUtf8(parts / "InputFile.txt"), std::ios::binary);
    const std::string chunk(1 << 20, ' ');
    for (int i = 0; i < 400; ++i) blanks << chunk;
  }
  Pack(parts / "inner.zip", {parts / "InputFile.txt"});
  fs::remove(parts / "InputFile.txt");
  HandMadeEnvelope(parts, parts / "inner.zip", std::string(64, 'p'), dir_ / "small.HDE",
                   keys.publicDer);
  EXPECT_LT(fs::file_size(dir_ / "small.HDE"), 8000u);

  const std::string out = dir_ / "out.txt";
  const Outcome r = Open({dir_ / "small.HDE", "--output", out, "--key", key});
  EXPECT_EQ(r.code, 2);
  EXPECT_THAT(r.err, HasSubstr("expands far beyond what encrypted data can"));
  EXPECT_THAT(r.err, HasSubstr("nothing was written"));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(tmp_.Names().empty());
}

// The envelope of a build configured with the test key pair opens with the standard-tool
// steps of docs/envelope-format.md, after the key conversion of docs/envelope-keys.md.
TEST_F(ProgramsTest, EnvelopeOpensWithTheDocumentedStandardTools) {
#ifdef _WIN32
  GTEST_SKIP() << "the documented steps are POSIX shell";
#endif
  if (testing::RunShell("perl -MCrypt::Twofish -e 1 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "perl with Crypt::Twofish (libcrypt-twofish-perl) is not installed";
  const auto block = [](const std::string& doc, const std::string& after) {
    const std::string text = ReadFile(std::string(QORVA_SOURCE_DIR) + "/docs/" + doc);
    const auto start = text.find("```sh\n", text.find(after));
    const auto end = text.find("```\n", start + 6);
    return start == std::string::npos || end == std::string::npos
               ? std::string()
               : text.substr(start + 6, end - start - 6);
  };
  const std::string convert = block("envelope-keys.md", "## The private key for standard tools");
  const std::string steps = block("envelope-format.md", "## Opening an envelope by hand");
  ASSERT_NE(convert.find("openssl pkey"), std::string::npos);
  ASSERT_NE(steps.find("openssl pkeyutl"), std::string::npos);

  ASSERT_EQ(Qorva({"encrypt", kSample, "--output-dir", dir_.path().string()}).code, 0);
  ScratchDir admin("admin");
  WriteFile(admin / "convert.sh", convert);
  WriteFile(admin / "steps.sh", steps);
  const std::string cmd =
      "cd " + testing::ShellQuote(admin.path().string()) +
      " && PRIVATE_KEY_FILE=" + testing::ShellQuote(kPrivateKey) +
      " sh -e convert.sh && ENVELOPE=" + testing::ShellQuote(dir_ / "QORVA_SAMPLE.HDE") +
      " PRIVATE_KEY=private.pem sh -e steps.sh >/dev/null 2>&1";
  ASSERT_EQ(testing::RunShell(cmd), 0) << cmd;
  EXPECT_EQ(fs::status(admin / "private.pem").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(ReadFile(admin / "InputFile.txt") == ReadFile(kSample));
}

}  // namespace
}  // namespace qorva
