/*
 * Writes a file through an exclusively created sibling and renames it onto the target on Commit,
 * removing it when anything fails or the object goes uncommitted. The constructor picks a fresh
 * name, Write, WriteAt and CopyFrom fill the file while Tell follows the appended bytes, and
 * Commit flushes (unless Scratch), closes and renames. Each failure in a member goes through Fail
 * or Discard, so the temporary is gone before the Error leaves. PlaceFile moves an already
 * finished file, renaming it when possible and copying through a TAtomicOutput when the rename
 * crosses file systems.
 */
#include "AtomicOutput.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>

namespace qorva {
namespace fs = std::filesystem;

namespace {

// The per-process random salt and the counter masked to 16 bits make repeated names differ. For
// example, salt 0x1a2b3c4d and count 5 give "out.bin.~1a2b3c4d0005.tmp".
std::string TempNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".~%08x%04x.tmp", salt, counter++ & 0xffffu);
  return target + suffix;
}

// A bare file name has no parent, so a full disk is reported for ".".
std::string FolderOf(const std::string& path) {
  const fs::path folder = platform::PathFromUtf8(path).parent_path();
  return folder.empty() ? std::string(".") : platform::PathToUtf8(folder);
}

// A finished file that could not be renamed to `target`.
[[noreturn]] void FailRename(const std::string& target, std::error_code ec) {
  // An existing target under TReplace::Never gets its own short message.
  if (ec == std::errc::file_exists) throw Error(ErrorKind::Io, target + " exists", ec);
  throw Error(ErrorKind::Io, WithReason("Cannot create file " + target, ec), ec);
}

}  // namespace

std::string WriteErrorMessage(const std::string& path, const std::string& what,
                              std::error_code ec) {
  if (FileErrorKind(ec) == ErrorKind::NoSpace) return "not enough space in " + FolderOf(path);
  return WithReason("Cannot write file " + path + " (" + what + ")", ec);
}

TAtomicOutput::TAtomicOutput(const std::string& target, platform::FileAccess access,
                             TDurability durability)
    : target_(target), durability_(durability) {
  if (target.empty()) throw Error(ErrorKind::Internal, "No output file name given.");
  std::error_code ec;
  // Up to 8 names are tried. Only a name clash (file_exists) moves on to another name; any other
  // error ends the loop at once.
  for (int attempt = 0; attempt < 8 && !file_.IsOpen(); ++attempt) {
    temp_ = TempNameFor(target);
    file_ = platform::CreateExclusive(temp_, access, ec);
    if (ec && ec != std::errc::file_exists) break;
  }
  if (!file_.IsOpen()) {
    temp_.clear();
    if (FileErrorKind(ec) == ErrorKind::NoSpace)
      throw Error(ErrorKind::NoSpace, WriteErrorMessage(target, "", ec), ec);
    throw Error(ErrorKind::Io, WithReason("Cannot create file " + target, ec), ec);
  }
}

TAtomicOutput::~TAtomicOutput() {
  if (!committed_) Discard();
}

void TAtomicOutput::Fail(const std::string& what, std::error_code ec) {
  Discard();
  throw Error(FileErrorKind(ec), WriteErrorMessage(target_, what, ec), ec);
}

void TAtomicOutput::Write(const void* data, std::size_t n) {
  // Once Commit or Discard has closed the file, any further write throws.
  if (!file_.IsOpen()) Fail("closed", std::make_error_code(std::errc::bad_file_descriptor));
  if (n == 0) return;
  std::error_code ec;
  if (!file_.Write(data, n, ec)) Fail("write", ec);
  // Only appended bytes move pos_; WriteAt leaves it alone, so Tell stays at the end of the
  // sequential output.
  pos_ += n;
}

void TAtomicOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
  if (!file_.IsOpen()) Fail("closed", std::make_error_code(std::errc::bad_file_descriptor));
  std::error_code ec;
  if (!file_.WriteAt(offset, data, n, ec)) Fail("write", ec);
}

void TAtomicOutput::CopyFrom(platform::File& from, const Progress& progress) {
  if (!file_.IsOpen()) Fail("closed", std::make_error_code(std::errc::bad_file_descriptor));
  const std::uint64_t start = pos_;
  std::error_code ec;
  // A Cancelled from the listener passes through; the destructor removes the file.
  const bool ok = file_.CopyFrom(
      from,
      [&](std::uint64_t done, std::uint64_t total) {
        // Tell follows the copy as it runs, counted from where the copy began.
        pos_ = start + done;
        progress(done, total);
      },
      ec);
  if (!ok) Fail("copy", ec);
}

void TAtomicOutput::Commit(TReplace replace) {
  if (!file_.IsOpen()) Fail("closed", std::make_error_code(std::errc::bad_file_descriptor));
  std::error_code ec;
  // The flush comes before close and rename, so the renamed target already holds durable data;
  // Scratch skips it.
  if (durability_ == TDurability::Flushed && !file_.Flush(ec)) Fail("flush", ec);
  if (!file_.Close(ec)) Fail("close", ec);
  const bool renamed = replace == TReplace::Over ? platform::RenameOver(temp_, target_, ec)
                                                 : platform::RenameNoReplace(temp_, target_, ec);
  if (!renamed) {
    // The temporary is removed before the rename error is thrown, and the target is left as it
    // was.
    Discard();
    FailRename(target_, ec);
  }
  committed_ = true;
}

// Can run more than once. The name is cleared after removal, and a committed file is never removed
// because it is now the target.
void TAtomicOutput::Discard() {
  std::error_code ec;
  file_.Close(ec);
  if (!temp_.empty() && !committed_) {
    fs::remove(platform::PathFromUtf8(temp_), ec);
    temp_.clear();
  }
}

void PlaceFile(const std::string& from, const std::string& target, TReplace replace) {
  std::error_code ec;
  platform::File in = platform::OpenForReading(from, ec);
  if (!in.IsOpen()) throw Error(ErrorKind::Io, WithReason("Cannot open file " + from, ec), ec);
  // The source is forced to disk before it moves, whichever way it moves.
  if (!in.Flush(ec)) throw Error(FileErrorKind(ec), WriteErrorMessage(from, "flush", ec), ec);
  const bool renamed = replace == TReplace::Over ? platform::RenameOver(from, target, ec)
                                                 : platform::RenameNoReplace(from, target, ec);
  if (renamed) return;
  // Only a cross-device rename falls back to a copy, written beside the target and renamed there;
  // `from` itself is left in place.
  if (ec != std::errc::cross_device_link) FailRename(target, ec);
  TAtomicOutput out(target);
  out.CopyFrom(in);
  out.Commit(replace);
}

}  // namespace qorva
