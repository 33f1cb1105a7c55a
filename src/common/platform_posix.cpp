// The platform layer on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "errors.h"
#include "platform.h"

namespace qorva::platform {
namespace {

// Reads errno at the moment of the call, so it must follow the failing call directly.
std::error_code Errno() { return std::error_code(errno, std::system_category()); }

int Fd(const File& f) { return static_cast<int>(f.native()); }

// Closes /dev/tty on every early return of ReadHiddenLine.
struct OwnedFdCloser {
  int fd;
  ~OwnedFdCloser() { ::close(fd); }
};

// Only the signal handler writes this; volatile sig_atomic_t keeps that write and the ordinary
// reads well defined.
volatile sig_atomic_t g_signal = 0;

void OnInterrupt(int signal) {
  // Keeps the first signal; later ones do not overwrite it.
  if (g_signal == 0) g_signal = signal;
}

}  // namespace

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void SetBinaryMode(std::FILE*) {}  // POSIX streams never translate

bool RemoveUserRegistryTree(const std::string&) { return false; }  // no registry here

// Program files carry no version resource here.
VersionResource ReadProgramVersionResource(const std::string&, const std::vector<std::string>&) {
  return {};
}

std::uint64_t FreeSpace(const std::string& folder, std::error_code& ec) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) {
    ec = Errno();
    return 0;
  }
  ec.clear();
  // f_bavail counts the blocks free to unprivileged users, in units of f_frsize. For example, 1000
  // blocks of 4096 bytes give 4096000.
  return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

bool File::IsOpen() const { return handle_ >= 0; }

bool File::Write(const void* data, std::size_t n, std::error_code& ec) {
  const char* p = static_cast<const char*>(data);
  // write may take fewer bytes than asked. The loop resumes where it stopped, and EINTR retries
  // without advancing.
  while (n > 0) {
    const ssize_t put = ::write(Fd(*this), p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      ec = Errno();
      return false;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  ec.clear();
  return true;
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t n, std::error_code& ec) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // pwrite leaves the file position alone, so earlier bytes can be patched without moving the
    // append point.
    const ssize_t put = ::pwrite(Fd(*this), p, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      ec = Errno();
      return false;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  ec.clear();
  return true;
}

std::size_t File::Read(void* data, std::size_t n, std::error_code& ec) {
  for (;;) {
    const ssize_t got = ::read(Fd(*this), data, n);
    // Retries on EINTR. A short read is returned as it is, and 0 with ec cleared means end of
    // file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ec = Errno();
      return 0;
    }
    ec.clear();
    return static_cast<std::size_t>(got);
  }
}

bool File::Seek(std::uint64_t offset, std::error_code& ec) {
  if (::lseek(Fd(*this), static_cast<off_t>(offset), SEEK_SET) < 0) {
    ec = Errno();
    return false;
  }
  ec.clear();
  return true;
}

std::uint64_t File::Size(std::error_code& ec) const {
  struct stat st {};
  if (::fstat(Fd(*this), &st) != 0) {
    ec = Errno();
    return 0;
  }
  ec.clear();
  return static_cast<std::uint64_t>(st.st_size);
}

bool File::Flush(std::error_code& ec) {
  if (::fsync(Fd(*this)) != 0) {
    ec = Errno();
    return false;
  }
  ec.clear();
  return true;
}

bool File::Close(std::error_code& ec) {
  ec.clear();
  // Closing a file that is not open succeeds, so Close can be repeated.
  if (handle_ < 0) return true;
  const int fd = Fd(*this);
  // The handle is marked closed before close() runs, so a failed close is never tried again on a
  // descriptor number that may have been reused.
  handle_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    ec = Errno();
    return false;
  }
  return true;
}

bool File::CopyFrom(File& from, const Progress& progress, std::error_code& ec) {
  constexpr std::size_t kPiece = 1 << 20;
  std::uint64_t done = 0;
  std::error_code sizeError;
  // A failed size reads as 0, and progress then reports done as the total.
  const std::uint64_t total = from.Size(sizeError);  // 0, not known, when it has none
  bool inKernel = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t got = -1;
    if (inKernel) {
      // Without offsets, copy_file_range advances both descriptors' positions, moving at most 1
      // MiB per call.
      got = ::copy_file_range(Fd(from), nullptr, Fd(*this), nullptr, kPiece, 0);
      if (got < 0 && errno == EINTR) continue;
      // Falls back to read and write only while no byte has moved. After a partial copy, the same
      // errors end the copy as failures.
      if (got < 0 && done == 0 &&
          (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
           errno == EPERM)) {
        inKernel = false;
        buffer.resize(kPiece);
        continue;
      }
      if (got < 0) {
        ec = Errno();
        return false;
      }
    } else {
      got = static_cast<ssize_t>(from.Read(buffer.data(), buffer.size(), ec));
      if (ec) return false;
      if (got > 0 && !Write(buffer.data(), static_cast<std::size_t>(got), ec)) return false;
    }
    // Zero bytes from either path means the end of `from`.
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
    // The max keeps the total from falling below done, for example when the size was unknown or
    // the file grew.
    progress(done, std::max(total, done));
  }
  ec.clear();
  return true;
}

File OpenForReading(const std::string& path, std::error_code& ec) {
  File f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!f.IsOpen()) {
    ec = Errno();
    return f;
  }
  struct stat st {};
  if (::fstat(Fd(f), &st) != 0) {
    ec = Errno();
    return File();
  }
  // open() succeeds on a folder in read-only mode, so the folder is refused here through fstat.
  if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return File();
  }
  ec.clear();
  return f;
}

File CreateExclusive(const std::string& path, FileAccess access, std::error_code& ec) {
  // The umask can only remove bits, so 0600 stays owner-only, while Usual gets 0666 less the mask.
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
  // O_EXCL: never a file or link that someone else put there first.
  File f(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!f.IsOpen()) {
    ec = Errno();
    return f;
  }
  ec.clear();
  return f;
}

std::error_code CheckWritable(const std::string& path) {
  struct stat st {};
  // Any lstat failure, a missing file among them, returns no error.
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  // A file with no write bit is refused even where root's open would succeed. Links skip this
  // test, because lstat describes the link rather than its target.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0)
    return std::make_error_code(std::errc::permission_denied);
  // Opening read-write tests the real permission. O_NONBLOCK keeps a FIFO from blocking the open.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Errno();
  if (::close(fd) != 0) return Errno();
  return {};
}

bool RenameOver(const std::string& from, const std::string& to, std::error_code& ec) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    ec = Errno();
    return false;
  }
  ec.clear();
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& ec) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    ec.clear();
    return true;
  }
  // Only EINVAL and ENOSYS, the missing-flag cases, fall back to link; other errors, EEXIST among
  // them, are returned.
  if (errno != EINVAL && errno != ENOSYS) {
    ec = Errno();
    return false;
  }
  // File systems without the flag: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) {
    ec = Errno();
    return false;
  }
  ::unlink(from.c_str());
  ec.clear();
  return true;
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix,
                              std::error_code& ec) {
  std::string pattern = parent;
  // Adds a separator unless parent ends in one. For example, parent "/tmp" and prefix "run" give
  // "/tmp/run-XXXXXX", and mkdtemp replaces the six X's.
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += prefix + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {  // mode 0700
    ec = Errno();
    return {};
  }
  ec.clear();
  return name.data();
}

void CatchInterrupts() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART resumes interrupted system calls. The handler only records the signal, which code
  // reads through InterruptSignal.
  sa.sa_flags = SA_RESTART;
  // With SIGPIPE caught, a write to a closed pipe fails with EPIPE instead of ending the program.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(signal, &sa, nullptr);
}

int InterruptSignal() { return g_signal; }

bool CanAskOnTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::size_t ReadHiddenLine(const std::string& prompt, char* buffer, std::size_t capacity,
                           std::error_code& ec) {
  // Reads the terminal itself rather than stdin. O_NOCTTY keeps this open from acquiring a
  // controlling terminal.
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    ec = Errno();
    return 0;
  }
  OwnedFdCloser closer{fd};
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    ec = Errno();
    return 0;
  }
  // A signal caught for the rest of the program must still end the wait for a line: while
  // the line is read, its handler interrupts the read instead of restarting it.
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction previous[4]{};
  for (int i = 0; i < 4; ++i) {
    ::sigaction(signals[i], nullptr, &previous[i]);
    // Only handlers installed by CatchInterrupts are changed, and only until the line is read.
    if (previous[i].sa_handler == OnInterrupt) {
      struct sigaction once = previous[i];
      once.sa_flags &= ~SA_RESTART;
      ::sigaction(signals[i], &once, nullptr);
    }
  }
  termios hidden = saved;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Clearing ECHO hides the typed characters; ECHONL still echoes the final newline.
  hidden.c_lflag |= ECHONL;
  ::tcsetattr(fd, TCSAFLUSH, &hidden);
  (void)!::write(fd, prompt.data(), prompt.size());
  std::size_t length = 0;
  bool tooLong = false;
  ec.clear();
  for (;;) {
    char ch = 0;
    // A signal that arrived before or between reads stops the loop without another read.
    const ssize_t n = g_signal ? -1 : ::read(fd, &ch, 1);
    // EINTR with no recorded signal comes from some other handler, so the read is retried.
    if (n < 0 && errno == EINTR && !g_signal) continue;
    if (n < 0) {
      ec = g_signal ? std::make_error_code(std::errc::interrupted) : Errno();
      break;
    }
    if (n == 0 || ch == '\n') break;
    // Carriage returns are dropped, so a CR LF ending gives the same pass phrase as LF.
    if (ch == '\r') continue;
    // Past capacity, the rest of the line is still read and discarded. The overflow is reported
    // after the terminal is restored.
    if (length < capacity)
      buffer[length++] = ch;
    else
      tooLong = true;
  }
  ::tcsetattr(fd, TCSAFLUSH, &saved);
  // After a failure or interrupt the hidden line's newline was never echoed, so one is written
  // here.
  if (ec) (void)!::write(fd, "\n", 1);
  for (int i = 0; i < 4; ++i)
    if (previous[i].sa_handler == OnInterrupt) ::sigaction(signals[i], &previous[i], nullptr);
  if (!ec && tooLong) ec = std::make_error_code(std::errc::value_too_large);
  // Any error returns 0; bytes already stored in the buffer stay there for the caller to wipe.
  return ec ? 0 : length;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void UntranslatedStandardStreams() {}  // streams never translate here

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

namespace {

struct OwnedFd {
  int fd;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Octal(unsigned mode) {
  char text[8];
  // Keeps the permission, setuid, setgid and sticky bits as four octal digits; a 0644 file gives
  // "0644".
  std::snprintf(text, sizeof text, "%04o", mode & 07777u);
  return text;
}

}  // namespace

std::string ReadOwnerOnlyFile(const std::string& path, std::size_t maxBytes) {
  auto cannotRead = [&path] {
    const std::error_code ec = Errno();
    return Error(ErrorKind::Io, WithReason("cannot read " + path, ec), ec);
  };
  // O_NONBLOCK keeps a FIFO from hanging the open. Every check below uses fstat on this
  // descriptor, so the file checked is the file read.
  OwnedFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (f.fd < 0) throw cannotRead();
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw cannotRead();
  if (!S_ISREG(st.st_mode)) throw Error(ErrorKind::Io, path + " is not a regular file");
  // Any group or other bit refuses the file, as 0640 or 0604 would; 0600 and 0400 pass.
  if ((st.st_mode & 077) != 0) {
    throw Error(ErrorKind::Io,
                "permissions " + Octal(st.st_mode) + " for " + path +
                    " are too open: a private key file must be accessible to its owner only "
                    "(chmod 600 " +
                    path + ")");
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes)
    throw Error(ErrorKind::Damaged, path + " is too large for a key file");
  // Reads at most the size fstat gave. A file that shrank is cut to the bytes actually read.
  std::string content(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::read(f.fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const Error failure = cannotRead();
      // The error is built first, while errno is intact, then the partly read secret is
      // overwritten before throwing.
      content.assign(content.size(), '\0');
      throw failure;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  content.resize(done);
  return content;
}

void WriteNewFile(const std::string& path, const std::string& content, unsigned mode) {
  // The file is created 0600, then fchmod sets the exact mode, which the umask does not touch.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const std::error_code ec = Errno();
    if (errno == EEXIST) throw Error(ErrorKind::Io, path + " exists; it is not replaced", ec);
    throw Error(ErrorKind::Io, WithReason("cannot create " + path, ec), ec);
  }
  OwnedFd f{fd};
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as failure and ends the loop.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  if (!ok) {
    const std::error_code ec = Errno();
    ::unlink(path.c_str());
    throw Error(FileErrorKind(ec), WithReason("cannot write " + path, ec), ec);
  }
}

}  // namespace qorva::platform
