// The one way the core writes a file (working files, envelopes, exports): a new file created
// exclusively beside its target, written, flushed to disk and renamed over the target on
// Commit, so that a failure never leaves a partial or truncated target behind and nothing
// planted beside it is used.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "errors.h"
#include "platform.h"
#include "progress.h"

namespace qorva {

// How Commit treats a file already at the target.
enum class TReplace { Over, Never };

// Whether Commit forces the data to disk first: working files of a private folder, thrown
// away at the end of the call, are spared the wait.
enum class TDurability { Flushed, Scratch };

class TAtomicOutput {
 public:
  // Every failure throws Error (kind Io, or NoSpace for a full disk) with the system's reason;
  // its message names the file, a full disk reads "not enough space in FOLDER".

  // Creates the file beside `target`.
  explicit TAtomicOutput(const std::string& target,
                         platform::FileAccess access = platform::FileAccess::OwnerOnly,
                         TDurability durability = TDurability::Flushed);
  // Removes the file unless Commit succeeded.
  ~TAtomicOutput();
  TAtomicOutput(const TAtomicOutput&) = delete;
  TAtomicOutput& operator=(const TAtomicOutput&) = delete;

  void Write(const void* data, std::size_t n);
  std::uint64_t Tell() const { return pos_; }
  // Overwrites bytes at `offset` (before Tell).
  void WriteAt(std::uint64_t offset, const void* data, std::size_t n);
  // Appends the rest of `from`, reporting the bytes copied of its size; a Cancelled from
  // `progress` passes on, and the file goes.
  void CopyFrom(platform::File& from, const Progress& progress = {});
  // Flushes, closes and renames the file over the target (TReplace::Never: an existing
  // target stays, and the Error's reason is file_exists).
  void Commit(TReplace replace = TReplace::Over);
  // Removes the file now.
  void Discard();

  const std::string& Target() const { return target_; }

 private:
  [[noreturn]] void Fail(const std::string& what, std::error_code ec);

  std::string target_;
  std::string temp_;
  TDurability durability_;
  platform::File file_;
  std::uint64_t pos_ = 0;
  bool committed_ = false;
};

// The message for a failed write of `path`: "not enough space in FOLDER" for a full disk,
// otherwise "Cannot write file PATH (what): reason".
std::string WriteErrorMessage(const std::string& path, const std::string& what, std::error_code ec);

// Moves the finished file `from` (owner-only) to `target`: renamed when both are on one file
// system, else copied through a TAtomicOutput; flushed to disk either way. Throws Error.
void PlaceFile(const std::string& from, const std::string& target, TReplace replace);

}  // namespace qorva
