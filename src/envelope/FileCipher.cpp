/*
 * Runs a TEncryptionMethod over a byte range of a file or over bytes in memory, and either writes
 * the result to a file through TAtomicOutput or returns it as text or SecretBytes. Each public
 * call first passes CheckCall. It then sizes its input (through OpenRange for files) and checks
 * that size against the method's MaxInput before it starts a transform. File input flows through
 * Pump, which reads fixed pieces with ReadExactly, feeds them to Update and then Finish, and
 * passes each output piece to a sink. EncryptionMethod must be set before any call, and all calls
 * share it, Durability and the progress callback.
 */
#include "FileCipher.h"

#include <algorithm>
#include <memory>

#include "AtomicOutput.h"

namespace qorva {
namespace {

// Pump reads at most this many bytes per Update call, which is 1 MiB.
constexpr std::size_t kBuffer = 1 << 20;
// ReadFile hands back text: keep it to what sensibly fits in memory.
constexpr std::uint64_t kReadFileLimit = 64ull << 20;

// The shared precondition of every entry point: a method is set, the action is encrypt or decrypt,
// the whole input is given in one call (endOfData), and a fresh destination is wanted (no append).
void CheckCall(const TEncryptionMethod* method, int action, bool endOfData, bool append) {
  if (!method) throw Error(ErrorKind::Internal, "No encryption method set.");
  if (action != efpEncrypt && action != efpDecrypt)
    throw Error(ErrorKind::Internal, "Unknown cipher action " + std::to_string(action) + ".");
  if (!endOfData)
    throw Error(ErrorKind::Internal, "Processing data in several parts is not supported.");
  if (append) throw Error(ErrorKind::Internal, "Appending to an existing file is not supported.");
}

// Opens `source` at `offset` and returns how many bytes to read from there.
platform::File OpenRange(const std::string& source, std::uint64_t offset, std::uint64_t size,
                         std::uint64_t& length) {
  std::error_code ec;
  platform::File f = platform::OpenForReading(source, ec);
  if (!f.IsOpen()) throw Error(ErrorKind::Io, WithReason("Cannot open file " + source, ec), ec);
  const std::uint64_t total = f.Size(ec);
  if (ec) throw Error(ErrorKind::Io, WithReason("Cannot read file " + source, ec), ec);
  if (offset > total)
    throw Error(ErrorKind::Internal, "The offset lies beyond the end of " + source + ".");
  // Size 0 means up to the end, otherwise the request is clipped to what the file holds. With
  // total 100 and offset 30, size 0 or 200 gives 70 and size 50 gives 50. Offset equal to total is
  // allowed and gives 0.
  length = size == 0 ? total - offset : std::min(size, total - offset);
  if (!f.Seek(offset, ec))
    throw Error(ErrorKind::Io, WithReason("Cannot read file " + source, ec), ec);
  return f;
}

// Reads exactly n bytes of `f` (named `source`) into `into`.
void ReadExactly(platform::File& f, const std::string& source, std::uint8_t* into, std::size_t n) {
  std::size_t got = 0;
  std::error_code ec;
  // A single Read may return fewer bytes than asked, so the loop continues until n bytes arrive or
  // Read returns 0.
  while (got < n) {
    const std::size_t more = f.Read(into + got, n - got, ec);
    if (more == 0) break;
    got += more;
  }
  // A read error is reported with its reason before the short-count check, so a failed read is not
  // mistaken for a file that ended early.
  if (ec) throw Error(ErrorKind::Io, WithReason("Cannot read file " + source, ec), ec);
  if (got != n) throw Error(ErrorKind::Io, "Cannot read file " + source + ": it ended early");
}

// Feeds `length` bytes of `f` through `t`, handing each piece of output to `sink`.
template <class Sink>
void Pump(platform::File& f, const std::string& source, std::uint64_t length, TCipherTransform& t,
          const Progress& progress, Sink&& sink) {
  // The buffer is sized to the input when the input is smaller than kBuffer, so short inputs do
  // not allocate the full 1 MiB.
  Bytes in(static_cast<std::size_t>(std::min<std::uint64_t>(length, kBuffer)));
  Bytes out;
  std::uint64_t done = 0;
  progress(0, length);
  while (done < length) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kBuffer));
    ReadExactly(f, source, in.data(), want);
    // out is cleared before each Update so that the sink sees only the output of this piece. For
    // example, 2.5 MiB goes through as 1, 1 and 0.5 MiB.
    out.clear();
    t.Update(in.data(), want, out);
    sink(out);
    done += want;
    progress(done, length);
  }
  // Finish runs even when length is 0, so an empty range still yields whatever final output the
  // method produces.
  out.clear();
  t.Finish(out);
  sink(out);
}

}  // namespace

std::uint64_t TFileCipher::ProcessFile(const std::string& source, std::uint64_t offset,
                                       std::uint64_t size, int action, bool endOfData,
                                       const std::string& destination, bool append,
                                       std::uint64_t& bytesRead) {
  // Zeroed first so that any throw below leaves bytesRead at 0. It is set to length only after
  // Commit succeeds.
  bytesRead = 0;
  CheckCall(EncryptionMethod, action, endOfData, append);
  std::uint64_t length = 0;
  platform::File in = OpenRange(source, offset, size, length);
  // Checked before Start and before the destination is opened, so an oversized input creates no
  // output at all.
  if (length > EncryptionMethod->MaxInput(action))
    throw Error(ErrorKind::Internal,
                "The file " + source + " is too long for this encryption method.");
  auto t = EncryptionMethod->Start(action);
  TAtomicOutput out(destination, platform::FileAccess::OwnerOnly, Durability);
  std::uint64_t written = 0;
  // written counts every sink piece, including the Finish output, so it can differ from length.
  Pump(in, source, length, *t, progress_, [&](const Bytes& b) {
    out.Write(b.data(), b.size());
    written += b.size();
  });
  // The input is closed with its error ignored because all data has already been read. Commit
  // comes last, so a throw anywhere earlier skips it.
  std::error_code ignored;
  in.Close(ignored);
  out.Commit();
  bytesRead = length;
  return written;
}

void TFileCipher::WriteFile(const std::string& data, int action, bool endOfData,
                            const std::string& destination, bool append) {
  WriteBytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), action, endOfData,
             destination, append);
}

void TFileCipher::WriteFile(const SecretBytes& data, int action, bool endOfData,
                            const std::string& destination, bool append) {
  WriteBytes(data.data(), data.size(), action, endOfData, destination, append);
}

void TFileCipher::WriteBytes(const std::uint8_t* data, std::size_t size, int action, bool endOfData,
                             const std::string& destination, bool append) {
  CheckCall(EncryptionMethod, action, endOfData, append);
  if (size > EncryptionMethod->MaxInput(action))
    throw Error(ErrorKind::Internal, "The data is too long for this encryption method.");
  // The whole result is built in memory and written with one Write, with no progress reporting.
  auto t = EncryptionMethod->Start(action);
  Bytes result;
  t->Update(data, size, result);
  t->Finish(result);
  TAtomicOutput out(destination, platform::FileAccess::OwnerOnly, Durability);
  out.Write(result.data(), result.size());
  out.Commit();
}

SecretBytes TFileCipher::ReadSecret(const std::string& source, int action, std::uint64_t maxBytes,
                                    std::uint64_t& bytesRead) {
  bytesRead = 0;
  CheckCall(EncryptionMethod, action, true, false);
  std::uint64_t length = 0;
  platform::File in = OpenRange(source, 0, 0, length);
  if (length > maxBytes || length > EncryptionMethod->MaxInput(action))
    throw Error(ErrorKind::Internal,
                "The file " + source + " is too long for this encryption method.");
  auto t = EncryptionMethod->Start(action);
  // The input goes straight into SecretBytes, so the raw file contents are held only in that
  // buffer.
  SecretBytes data(static_cast<std::size_t>(length));
  ReadExactly(in, source, data.data(), data.size());
  Bytes early;  // RSA gives nothing before the end; a block cipher would
  t->Update(data.data(), data.size(), early);
  // Any output Update gives before the end is copied into SecretBytes, and the plain Bytes buffer
  // is wiped at once. FinishSecret then completes result in place.
  SecretBytes result(early.begin(), early.end());
  Wipe(early.data(), early.size());
  t->FinishSecret(result);
  bytesRead = length;
  return result;
}

std::string TFileCipher::ReadFile(const std::string& source, std::uint64_t offset,
                                  std::uint64_t size, int action, bool endOfData,
                                  std::uint64_t& bytesRead) {
  bytesRead = 0;
  CheckCall(EncryptionMethod, action, endOfData, false);
  std::uint64_t length = 0;
  platform::File in = OpenRange(source, offset, size, length);
  if (length > EncryptionMethod->MaxInput(action))
    throw Error(ErrorKind::Internal,
                "The file " + source + " is too long for this encryption method.");
  // Checked after MaxInput, so an input that is too large for the method reports Internal, and one
  // that only exceeds 64 MiB reports Damaged.
  if (length > kReadFileLimit)
    throw Error(ErrorKind::Damaged, "The file " + source + " is too large to read into memory.");
  auto t = EncryptionMethod->Start(action);
  std::string text;
  // No progress is reported for text reads.
  Pump(in, source, length, *t, nullptr,
       [&](const Bytes& b) { text.append(reinterpret_cast<const char*>(b.data()), b.size()); });
  bytesRead = length;
  return text;
}

}  // namespace qorva
