/*
 * Writes zip archives byte by byte and reads them through libzip. Zip validates every source path
 * and member name first. ZipWriter then writes, for each file, a placeholder local header, the
 * stored or deflated data and a patched header, and Finish appends the central directory and end
 * records (zip64 where needed) before committing. Unzip checks every selected member's name,
 * encryption and declared size before writing anything, then extracts each member while bounding
 * its size and checking its CRC. Both run inside Guarded, which turns failures into a TZipResult
 * code and keeps the Error in last_error_.
 */
#include "ZipArchive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "AtomicOutput.h"
#include "ChunkedDeflate.h"
#include "platform.h"

namespace qorva {
namespace fs = std::filesystem;

namespace {

// Maps a result code to the ErrorKind carried by the thrown Error. Codes not listed, such as
// xerBadParameter and xerNothingToDo, count as Internal.
ErrorKind KindOf(int code) {
  switch (code) {
    case xerReadError:
    case xerWriteError:
      return ErrorKind::Io;
    case xerBadArchive:
    case xerUnsafeName:
    case xerCrcMismatch:
      return ErrorKind::Damaged;
    case xerNoSpace:
      return ErrorKind::NoSpace;
    default:
      return ErrorKind::Internal;
  }
}

// A failure with its result code, which Zip and Unzip return.
class ZipFailure : public Error {
 public:
  ZipFailure(int code, const std::string& message, std::error_code reason = {})
      : Error(KindOf(code), message, reason), code(code) {}
  int code;
};

// Every zip failure goes through here so that Guarded can recover the exact result code from the
// ZipFailure.
[[noreturn]] void Fail(int code, const std::string& message, std::error_code reason = {}) {
  throw ZipFailure(code, message, reason);
}

// Runs the body of Zip or Unzip: a failure becomes its result code and is kept in `last`; a
// Cancelled passes on.
template <class Body>
int Guarded(const char* name, std::optional<Error>& last, Body&& body) {
  // Cleared first so that a success leaves LastError empty.
  last.reset();
  try {
    return body();
  } catch (const Cancelled&) {
    throw;
  } catch (const ZipFailure& f) {
    last = f;
    return f.code;
  } catch (const Error& e) {
    last = e;
    // A plain Error, for example one thrown by TAtomicOutput, keeps only the NoSpace distinction.
    // Everything else reports as a write error.
    return e.Kind() == ErrorKind::NoSpace ? xerNoSpace : xerWriteError;
  } catch (const std::exception& e) {
    last = Error(ErrorKind::Internal, std::string(name) + " failed: " + e.what());
    return xerWriteError;
  }
}

// A 32-bit size or offset field holding this value means the real value is in a zip64 extra field,
// so real values from here up need zip64.
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
// Sizes from here on get zip64 fields in the local header, reserved before the data is
// written: deflate may grow incompressible data a little past the input size.
constexpr std::uint64_t kZip64From = 0xF0000000ull;
// Read size for stored members and for Unzip, 1 MiB.
constexpr std::size_t kIoBuffer = 1u << 20;

// Builds zip records as little-endian bytes. u16 keeps the low 16 bits of its argument, and
// u32(0x12345678) appends 78 56 34 12.
class Le {
 public:
  Le& u16(std::uint32_t v) {
    b_.push_back(static_cast<std::uint8_t>(v));
    b_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Le& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Le& u64(std::uint64_t v) {
    return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32));
  }
  Le& bytes(const std::string& s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  const std::vector<std::uint8_t>& data() const { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

struct Member {
  std::string name;
  // Zip method numbers: 8 is deflate, 0 is stored.
  std::uint16_t method = 8;
  std::uint16_t flags = 0;
  std::uint16_t dosTime = 0, dosDate = 0;
  std::uint32_t crc = 0;
  std::uint64_t csize = 0, usize = 0, offset = 0;
  // Decided before the header is written and never changed afterwards. The patched header must
  // have the same length as the placeholder.
  bool zip64Local = false;
  // Unix regular-file type bits plus rw-r--r--. This value ends up in the high 16 bits of the
  // central entry's external attributes.
  std::uint32_t mode = 0100644;
};

// Packs local time into the DOS fields. Seconds are halved, so 14:30:45 gives time
// (14<<11)|(30<<5)|22. Years before 1980 cannot be stored and are clamped to the earliest
// encodable value: midnight, month 1, day 1, year offset 0.
void DosDateTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
  std::tm tm = platform::LocalTime(t);
  if (tm.tm_year < 80) {
    tm = std::tm{};
    tm.tm_year = 80;
    tm.tm_mday = 1;
  }
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// Without preservePaths only the file name is kept. Otherwise the root is dropped, the path is
// normalised with '/' separators and leading "./" is removed. For example, "/srv/in/../a.txt"
// becomes "srv/a.txt". A leading ".." survives normalisation, which UnsafeName then rejects.
std::string MemberName(const std::string& path, bool preservePaths) {
  const fs::path p = platform::PathFromUtf8(path);
  if (!preservePaths) return platform::PathToUtf8(p.filename());
  const std::u8string generic = p.relative_path().lexically_normal().generic_u8string();
  std::string name(generic.begin(), generic.end());
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  return name;
}

// A member name that would land outside the target folder, or could mean something else
// on another system, is refused rather than rewritten.
bool UnsafeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
  if (name.find(':') != std::string::npos) return true;  // drive letters, alternate streams
  // Splits on both '/' and '\\' so that a ".." component is caught under either separator.
  // "a/../b" is refused and "a..b" is not.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part == "..") return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string BareName(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// '*' any run of characters, '?' any one character, everything else itself.
bool GlobMatch(const char* pattern, const char* text) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '?' || (*pattern && *pattern != '*' && *pattern == *text)) {
      ++pattern;
      ++text;
    } else if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

class ZipWriter {
 public:
  ZipWriter(const std::string& target, bool forceZip64, TDurability durability)
      : out_(target, platform::FileAccess::OwnerOnly, durability), force64_(forceZip64) {}

  // Streams one file into the archive and records its Member for the central directory. done
  // accumulates across files so that progress covers the whole Zip.
  void Add(const std::string& path, const std::string& name, int level, unsigned threads,
           std::uint64_t& done, std::uint64_t total, const Progress& progress) {
    std::error_code ec;
    platform::File in = platform::OpenForReading(path, ec);
    if (!in.IsOpen()) Fail(xerReadError, WithReason("Cannot open file " + path, ec), ec);
    const fs::file_status status = fs::status(platform::PathFromUtf8(path), ec);
    const std::uint64_t size = in.Size(ec);
    if (ec || !fs::is_regular_file(status)) Fail(xerReadError, "Not a regular file: " + path, ec);
    std::error_code mtimeError;
    const auto mtime = fs::last_write_time(platform::PathFromUtf8(path), mtimeError);
    const std::time_t modified =
        mtimeError ? std::time(nullptr)
                   : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(mtime));

    Member m;
    m.name = name;
    m.usize = size;
    // Level 0 and empty files are stored. Deflating an empty file would only add a deflate end
    // block.
    m.method = (level == 0 || m.usize == 0) ? 0 : 8;
    if (m.method == 8 && level >= 8) m.flags |= 0x0002;  // "maximum compression"
    for (unsigned char c : name)
      if (c >= 0x80) m.flags |= 0x0800;  // UTF-8 name
    // Only the permission bits come from the file, and the type is always forced to regular file.
    m.mode = 0100000 | (static_cast<std::uint32_t>(status.permissions()) & 0777);
    DosDateTime(modified, m.dosTime, m.dosDate);
    // The header's position is recorded so that PatchLocalHeader can rewrite it in place once the
    // CRC and sizes are known.
    m.offset = out_.Tell();
    m.zip64Local = force64_ || m.usize >= kZip64From;
    // The placeholder header carries CRC 0 and sizes taken from the size query. It is rewritten
    // after the data, so readers that use the local header see final values.
    WriteLocalHeader(m);
    const std::uint64_t dataStart = out_.Tell();

    auto reader = [&](std::uint8_t* buf, std::size_t n) {
      std::error_code readError;
      const std::size_t got = in.Read(buf, n, readError);
      if (readError)
        Fail(xerReadError, WithReason("Cannot read file " + path, readError), readError);
      return got;
    };
    // Progress totals use max(total, done) because a file can grow after Zip summed the sizes, and
    // the total must not fall below what has been done.
    const std::uint64_t base = done;
    auto fileProgress = [&](std::uint64_t d, std::uint64_t) {
      done = base + d;
      progress(done, std::max(total, done));
    };
    if (m.method == 8) {
      const DeflateResult r = DeflateChunked(
          reader, [&](const std::uint8_t* d, std::size_t n) { out_.Write(d, n); }, level, threads,
          m.usize, fileProgress);
      m.crc = r.crc;
      // The counts actually read replace the size queried earlier, so a file that changed size is
      // recorded as it was read.
      m.usize = r.in;
    } else {
      std::vector<std::uint8_t> buf(kIoBuffer);
      std::uint32_t crc = 0;
      std::uint64_t n = 0;
      for (std::size_t got; (got = reader(buf.data(), buf.size())) > 0;) {
        crc = libdeflate_crc32(crc, buf.data(), got);
        out_.Write(buf.data(), got);
        n += got;
        fileProgress(n, m.usize);
      }
      m.crc = crc;
      m.usize = n;
    }
    m.csize = out_.Tell() - dataStart;
    // Without zip64 local fields the header can hold neither size, and the space for them cannot
    // be added after the data.
    if (!m.zip64Local && (m.usize >= kMax32 || m.csize >= kMax32))
      Fail(xerReadError, "The file " + path + " grew while it was being zipped.");
    PatchLocalHeader(m);
    members_.push_back(m);
  }

  void Finish() {
    const std::uint64_t cdStart = out_.Tell();
    for (const Member& m : members_) WriteCentralEntry(m);
    const std::uint64_t cdSize = out_.Tell() - cdStart;
    const std::uint64_t count = members_.size();
    // Exactly 0xFFFF entries also needs zip64, because that value is the sentinel in the classic
    // record.
    const bool zip64 = force64_ || count >= 0xFFFF || cdStart >= kMax32 || cdSize >= kMax32;
    if (zip64) {
      const std::uint64_t eocd64 = out_.Tell();
      Le r;
      // The zip64 end record: its own remaining length (44), version 4.5 as made-by and as needed,
      // disk numbers 0, entry counts, then directory size and start.
      r.u32(0x06064b50)
          .u64(44)
          .u16(45)
          .u16(45)
          .u32(0)
          .u32(0)
          .u64(count)
          .u64(count)
          .u64(cdSize)
          .u64(cdStart);
      // The zip64 locator: disk 0, the zip64 record's offset, one disk in total.
      r.u32(0x07064b50).u32(0).u64(eocd64).u32(1);
      Put(r);
    }
    Le e;
    // With zip64 the classic record carries only the sentinels, even when the real values would
    // fit.
    const std::uint16_t n16 = zip64 ? 0xFFFF : static_cast<std::uint16_t>(count);
    e.u32(0x06054b50).u16(0).u16(0).u16(n16).u16(n16);
    e.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(cdSize));
    e.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(cdStart));
    e.u16(0);
    Put(e);
    // Commit is reached only after the whole archive is written. A throw in Add or Finish leaves
    // it uncalled.
    out_.Commit();
  }

 private:
  void Put(const Le& le) { out_.Write(le.data().data(), le.data().size()); }

  // Built by Le from the same Member for both write and patch. The length depends only on the name
  // and zip64Local, so the patch overwrites exactly the placeholder.
  Le LocalHeader(const Member& m) const {
    Le h;
    h.u32(0x04034b50).u16(m.zip64Local ? 45 : (m.method == 8 ? 20 : 10)).u16(m.flags).u16(m.method);
    h.u16(m.dosTime).u16(m.dosDate).u32(m.crc);
    if (m.zip64Local) {
      h.u32(kMax32).u32(kMax32);
    } else {
      h.u32(static_cast<std::uint32_t>(m.csize)).u32(static_cast<std::uint32_t>(m.usize));
    }
    h.u16(static_cast<std::uint32_t>(m.name.size())).u16(m.zip64Local ? 20 : 0).bytes(m.name);
    // The zip64 extra field, id 1 with 16 bytes, holds both full sizes in the order uncompressed,
    // then compressed.
    if (m.zip64Local) h.u16(0x0001).u16(16).u64(m.usize).u64(m.csize);
    return h;
  }

  void WriteLocalHeader(const Member& m) {
    if (m.name.size() > 0xFFFF) Fail(xerBadParameter, "Member name too long: " + m.name);
    Put(LocalHeader(m));
  }

  void PatchLocalHeader(const Member& m) {
    const Le h = LocalHeader(m);
    out_.WriteAt(m.offset, h.data().data(), h.data().size());
  }

  // Each zip64 value is included only when needed, in the order uncompressed, compressed, offset,
  // at 8 bytes each. For example, large sizes alone give an extra field of 16 bytes.
  void WriteCentralEntry(const Member& m) {
    // A member with zip64 local fields gets them in the directory too, so both agree.
    const bool bigU = m.zip64Local || m.usize >= kMax32;
    const bool bigC = m.zip64Local || m.csize >= kMax32;
    const bool bigO = force64_ || m.offset >= kMax32;
    Le x;
    if (bigU || bigC || bigO) {
      x.u16(0x0001).u16(8 * (bigU + bigC + bigO));
      if (bigU) x.u64(m.usize);
      if (bigC) x.u64(m.csize);
      if (bigO) x.u64(m.offset);
    }
    const bool z64 = bigU || bigC || bigO;
    Le c;
    // Made-by 0x03 in the high byte marks Unix attributes, so readers take the mode from the high
    // half of the external attributes.
    c.u32(0x02014b50).u16(0x0300 | 45).u16(z64 ? 45 : (m.method == 8 ? 20 : 10)).u16(m.flags);
    c.u16(m.method).u16(m.dosTime).u16(m.dosDate).u32(m.crc);
    c.u32(bigC ? kMax32 : static_cast<std::uint32_t>(m.csize));
    c.u32(bigU ? kMax32 : static_cast<std::uint32_t>(m.usize));
    c.u16(static_cast<std::uint32_t>(m.name.size()))
        .u16(static_cast<std::uint32_t>(x.data().size()));
    // Comment length, disk start and internal attributes are all zero.
    c.u16(0).u16(0).u16(0).u32(m.mode << 16);
    c.u32(bigO ? kMax32 : static_cast<std::uint32_t>(m.offset)).bytes(m.name);
    Put(c);
    Put(x);
  }

  TAtomicOutput out_;
  bool force64_;
  std::vector<Member> members_;
};

struct ZipCloser {
  // The archive is only ever opened read-only, so discarding just releases the handle.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// Opens with libzip's consistency checks. Open, missing-file and read errors map to xerReadError,
// and any other failure counts as a damaged archive.
Archive OpenArchive(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    const std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    const bool unreadable = err == ZIP_ER_OPEN || err == ZIP_ER_NOENT || err == ZIP_ER_READ;
    Fail(unreadable ? xerReadError : xerBadArchive, "Cannot open the archive " + path + ": " + why);
  }
  return Archive(z);
}

// An empty list selects every member. "*.*" and "*" are special-cased because GlobMatch would need
// a literal dot for "*.*". A pattern may match either the full name or its last component, so
// "a.txt" selects "docs/a.txt".
bool Selected(const TFilesToProcess& files, const std::string& name) {
  if (files.Empty()) return true;
  for (const std::string& f : files.Entries()) {
    if (f == "*.*" || f == "*") return true;
    if (GlobMatch(f.c_str(), name.c_str()) || GlobMatch(f.c_str(), BareName(name).c_str()))
      return true;
  }
  return false;
}

}  // namespace

// Assignment replaces the list, and an empty text leaves it empty.
TFilesToProcess& TFilesToProcess::operator=(const std::string& entry) {
  entries_.clear();
  if (!entry.empty()) entries_.push_back(entry);
  return *this;
}

int TZipArchive::Zip() {
  return Guarded("Zip", last_error_, [&] {
    // All parameter and source checks run before ZipWriter exists, so those failures produce no
    // output file.
    if (ZipFilename.empty()) Fail(xerBadParameter, "No archive name given.");
    if (CompressionLevel < 0 || CompressionLevel > 9)
      Fail(xerBadParameter,
           "Unsupported compression level " + std::to_string(CompressionLevel) + ".");
    if (FilesToProcess.Empty()) Fail(xerNothingToDo, "No files to zip.");
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> names;
    std::uint64_t total = 0;
    for (const std::string& path : FilesToProcess.Entries()) {
      const std::string name = MemberName(path, PreservePaths);
      if (name.empty() || UnsafeName(name))
        Fail(xerBadParameter, "Cannot store " + path + " under a safe member name.");
      // Member names must be unique. Without PreservePaths, files with the same name from
      // different folders collide here.
      if (!names.insert(name).second)
        Fail(xerBadParameter, "Two files would have the member name " + name + ".");
      std::error_code ec;
      const auto size = fs::file_size(platform::PathFromUtf8(path), ec);
      if (ec) Fail(xerReadError, WithReason("Cannot open file " + path, ec), ec);
      total += size;
      files.emplace_back(path, name);
    }
    ZipWriter writer(ZipFilename, ForceZip64, Durability);
    std::uint64_t done = 0;
    for (const auto& [path, name] : files)
      writer.Add(path, name, CompressionLevel, threads_, done, total, progress_);
    writer.Finish();
    return xerSuccess;
  });
}

// Extraction runs in two passes: the first selects and validates every member, and the second
// writes.
int TZipArchive::Unzip() {
  return Guarded("Unzip", last_error_, [&] {
    if (ZipFilename.empty()) Fail(xerBadParameter, "No archive name given.");
    if (UnzipToFolder.empty()) Fail(xerBadParameter, "No folder to unzip to.");
    Archive za = OpenArchive(ZipFilename);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    struct Pick {
      zip_uint64_t index;
      std::string name;  // relative output path
      std::uint64_t size;
      std::uint32_t crc;
    };
    std::vector<Pick> picks;
    std::uint64_t total = 0;
    // Every selected name is checked before anything is written.
    for (zip_int64_t i = 0; i < count; ++i) {
      const auto idx = static_cast<zip_uint64_t>(i);
      const char* raw = zip_get_name(za.get(), idx, ZIP_FL_ENC_RAW);
      zip_stat_t st;
      if (!raw || zip_stat_index(za.get(), idx, 0, &st) != 0)
        Fail(xerBadArchive, "The archive " + ZipFilename + " is damaged.");
      const std::string name = raw;
      if (!Selected(FilesToProcess, name)) continue;
      if (UnsafeName(name))
        Fail(xerUnsafeName, "The archive " + ZipFilename + " holds an unsafe member name: " + name);
      // Directory entries are skipped when paths are flattened, because their bare name would be
      // empty.
      const bool dir = name.back() == '/' || name.back() == '\\';
      if (dir && !PreservePaths) continue;
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        Fail(xerBadArchive, "The member " + name + " is password-protected.");
      // A directory records size 0, and a member without a CRC records 0 as its expected CRC.
      picks.push_back({idx, PreservePaths ? name : BareName(name), dir ? 0 : st.size,
                       (st.valid & ZIP_STAT_CRC) ? st.crc : 0});
      total += dir ? 0 : st.size;
    }
    if (picks.empty()) Fail(xerNothingToDo, "No matching members in " + ZipFilename + ".");

    std::error_code ec;
    fs::create_directories(platform::PathFromUtf8(UnzipToFolder), ec);
    // The declared sizes must fit before anything is written (and bound what is written).
    const std::uint64_t space = platform::FreeSpace(UnzipToFolder, ec);
    // If the free space cannot be queried, the check is skipped rather than failing.
    if (!ec && space < total) Fail(xerNoSpace, "not enough space in " + UnzipToFolder);
    std::vector<std::uint8_t> buf(kIoBuffer);
    std::uint64_t done = 0;
    progress_(0, total);
    for (const Pick& p : picks) {
      const fs::path target =
          platform::PathFromUtf8(UnzipToFolder) / platform::PathFromUtf8(p.name);
      // Directory members only create their folder, and an error there is fatal.
      if (p.name.back() == '/' || p.name.back() == '\\') {
        fs::create_directories(target, ec);
        if (ec)
          Fail(xerWriteError,
               WithReason("Cannot create folder " + platform::PathToUtf8(target), ec), ec);
        continue;
      }
      if (PreservePaths && target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
      std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(za.get(), p.index, 0));
      if (!zf)
        Fail(xerBadArchive, "Cannot read the member " + p.name + ": " + zip_strerror(za.get()));
      // One output per member. It is committed only after the size and CRC checks below pass.
      TAtomicOutput out(platform::PathToUtf8(target), platform::FileAccess::OwnerOnly, Durability);
      std::uint64_t got = 0;
      std::uint32_t crc = 0;
      for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
        if (n < 0) {
          // A libzip CRC error keeps its own code, while every other read failure reports as a
          // damaged archive.
          const int code = zip_error_code_zip(zip_file_get_error(zf.get()));
          Fail(code == ZIP_ER_CRC ? xerCrcMismatch : xerBadArchive,
               "The member " + p.name + " of " + ZipFilename +
                   " is damaged: " + zip_file_strerror(zf.get()));
        }
        if (n == 0) break;
        got += static_cast<std::uint64_t>(n);
        // A member that inflates past its declared size is damaged (or hostile): stop now.
        if (got > p.size)
          Fail(xerCrcMismatch,
               "The member " + p.name + " of " + ZipFilename + " is larger than its archive says.");
        crc = libdeflate_crc32(crc, buf.data(), static_cast<std::size_t>(n));
        out.Write(buf.data(), static_cast<std::size_t>(n));
        done += static_cast<std::uint64_t>(n);
        progress_(done, std::max(total, done));
      }
      // A short member or a CRC difference fails before Commit. Earlier members remain committed.
      if (got != p.size || crc != p.crc)
        Fail(xerCrcMismatch,
             "The member " + p.name + " of " + ZipFilename + " does not match its checksum.");
      out.Commit();
    }
    return xerSuccess;
  });
}

// Fields that libzip does not report as valid come back as 0 or false. Names are returned in their
// raw stored encoding.
std::vector<TZipEntry> TZipArchive::ListEntries(const std::string& archive) {
  Archive za = OpenArchive(archive);
  std::vector<TZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za.get(), idx, ZIP_FL_ENC_RAW);
    zip_stat_t st;
    if (!raw || zip_stat_index(za.get(), idx, 0, &st) != 0)
      throw Error(ErrorKind::Damaged, "The archive " + archive + " is damaged.");
    TZipEntry e;
    e.name = raw;
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Like ListEntries, but only the raw names, without stat calls.
std::vector<std::string> TZipArchive::ListMembers(const std::string& archive) {
  Archive za = OpenArchive(archive);
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) throw Error(ErrorKind::Damaged, "The archive " + archive + " is damaged.");
    names.emplace_back(raw);
  }
  return names;
}

}  // namespace qorva
