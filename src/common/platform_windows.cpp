// The platform layer on Windows.
#include <windows.h>
// after windows.h
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "errors.h"
#include "platform.h"

namespace qorva::platform {
namespace {

// Wraps the thread's last Win32 error in the system category. It has to run straight after the
// failing call, before another API call can overwrite that error.
std::error_code LastError() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

// File stores its handle as an integer; this turns it back into the HANDLE that every Win32 call
// below takes.
HANDLE H(const File& f) { return reinterpret_cast<HANDLE>(f.native()); }

// Turns a UTF-8 path into the UTF-16 text that the wide (W) Win32 calls take, by way of
// PathFromUtf8.
std::wstring Wide(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }

// Holds the signal number of the first console event, or 0 until one arrives. The console handler
// thread writes it; InterruptSignal and ReadHiddenLine read it.
std::atomic<int> g_signal{0};

// Gives SetConsoleCtrlHandler the WINAPI-convention function it needs and forwards to
// ConsoleControlHandler.
BOOL WINAPI OnConsoleEvent(DWORD event) { return ConsoleControlHandler(event); }

// Security attributes that let the current user alone in (a folder passes that on to what
// is made in it): the owner-only mode of POSIX. Null, so the inherited access list applies,
// when the user's identity cannot be read.
class OwnerOnlyAttributes {
 public:
  // Builds a protected access list ("D:P") with a single full-access (FA) entry for the user's
  // SID. For a folder, OICI passes that entry on to the files and folders later made inside it. If
  // any step fails, descriptor_ stays null.
  explicit OwnerOnlyAttributes(bool folder) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    LPWSTR sid = nullptr;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      const std::wstring sddl =
          std::wstring(L"D:P(A;") + (folder ? L"OICI" : L"") + L";FA;;;" + sid + L")";
      ::LocalFree(sid);
      if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &descriptor_, nullptr)) {
        // Windows checks nLength, so it must hold the structure's size.
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
        attributes_.bInheritHandle = FALSE;
      }
    }
    ::CloseHandle(token);
  }
  // ConvertStringSecurityDescriptorToSecurityDescriptorW allocates the descriptor, so it is given
  // back with LocalFree.
  ~OwnerOnlyAttributes() {
    if (descriptor_) ::LocalFree(descriptor_);
  }
  // Copying is deleted so that no two objects ever free the same descriptor.
  OwnerOnlyAttributes(const OwnerOnlyAttributes&) = delete;
  OwnerOnlyAttributes& operator=(const OwnerOnlyAttributes&) = delete;
  // Returns null when building failed, so CreateFileW or CreateDirectoryW falls back to the
  // inherited access list.
  SECURITY_ATTRIBUTES* get() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// Answers false both for a missing path and for a path that is a file.
bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Other programs (and our own later steps) may read, write, rename or delete a file that is
// open here, as they may on POSIX; what keeps strangers out is the folder's access list.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

// Binary mode stops the C runtime from turning each LF into CR LF on this stream.
void SetBinaryMode(std::FILE* stream) { ::_setmode(::_fileno(stream), _O_BINARY); }

// Deletes a key under HKEY_CURRENT_USER with all its subkeys and values. It answers false when the
// key does not exist or when the tree cannot be removed. PathFromUtf8 is used here only to get
// UTF-16 text.
bool RemoveUserRegistryTree(const std::string& key) {
  const std::wstring wide = PathFromUtf8(key).wstring();
  HKEY handle = nullptr;
  // Opened for reading only: a missing key is never made by looking for it.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(handle);
  if (::RegDeleteTreeW(HKEY_CURRENT_USER, wide.c_str()) != ERROR_SUCCESS) return false;
  // The emptied key itself, where the tree removal left it.
  const LSTATUS last = ::RegDeleteKeyW(HKEY_CURRENT_USER, wide.c_str());
  // ERROR_FILE_NOT_FOUND counts as success, because then the key is already gone.
  return last == ERROR_SUCCESS || last == ERROR_FILE_NOT_FOUND;
}

// Reads named strings from the running program's own version resource. The query path is "\\" +
// table + key, with nothing placed between table and key, so table has to end with its own
// backslash. Keys that are not found are skipped. If the program has no resource, size stays 0 and
// values stays empty.
VersionResource ReadProgramVersionResource(const std::string& table,
                                           const std::vector<std::string>& keys) {
  VersionResource result;
  std::vector<wchar_t> module(MAX_PATH);
  // When the path is too long, GetModuleFileNameW truncates it and returns the buffer size. The
  // buffer then doubles (260, 520, 1040 …) until the path and its terminating zero fit.
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (n == 0) return result;
    if (n < module.size()) break;
    module.resize(module.size() * 2);  // a long path: try again with room for it
  }
  DWORD unused = 0;
  // A size of 0 means the program has no version resource, or the query failed.
  const DWORD size = ::GetFileVersionInfoSizeW(module.data(), &unused);
  if (size == 0) return result;
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(module.data(), 0, size, block.data())) return result;
  result.size = size;
  for (const std::string& key : keys) {
    void* value = nullptr;
    UINT length = 0;  // in characters, with the terminating zero
    if (!::VerQueryValueW(block.data(), Wide("\\" + table + key).c_str(), &value, &length) ||
        value == nullptr)
      continue;
    // Trailing zeros are dropped: a length of 6 for "1.2.3" leaves its 5 characters.
    std::wstring text(static_cast<const wchar_t*>(value), length);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    // The UTF-16 text goes through std::filesystem::path to be turned into UTF-8.
    result.values[key] = PathToUtf8(std::filesystem::path(text));
  }
  return result;
}

std::string ReadOwnerOnlyFile(const std::string& path, std::size_t maxBytes) {
  // Access on Windows is a matter of the file's access list; the user profile's default
  // keeps other users out, so there is no mode to check here.
  std::error_code ec;
  const std::filesystem::path p = PathFromUtf8(path);
  // Throws Io for a missing path as well as for a folder or device.
  if (!std::filesystem::is_regular_file(p, ec))
    throw Error(ErrorKind::Io, path + " is not a regular file", ec);
  // On failure, file_size with an error code returns the largest uintmax_t. That value exceeds any
  // maxBytes, so such a file is reported as Damaged.
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (size > maxBytes) throw Error(ErrorKind::Damaged, path + " is too large for a key file");
  // Read unbuffered into a text of its full size: no stream buffer or grown copy is left
  // holding a key in memory given back.
  std::ifstream in;
  // Per the standard, setbuf(0, 0) makes a filebuf unbuffered. It has to come before open and
  // before any I/O.
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(p, std::ios::binary);
  if (!in) throw Error(ErrorKind::Io, "cannot read " + path);
  std::string content(static_cast<std::size_t>(size), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // gcount trims the text to the bytes actually read, in case the file shrank after its size was
  // taken.
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

// Makes a file that must not exist yet and writes all of content into it. On a failed write or
// commit the part already written is removed and an Error is thrown. The mode argument is ignored.
void WriteNewFile(const std::string& path, const std::string& content, unsigned /*mode*/) {
  const std::wstring wide = PathFromUtf8(path).wstring();
  const int fd =
      ::_wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const std::error_code ec(errno, std::generic_category());
    if (errno == EEXIST) throw Error(ErrorKind::Io, path + " exists; it is not replaced", ec);
    throw Error(ErrorKind::Io, WithReason("cannot create " + path, ec), ec);
  }
  bool ok = true;
  // _write may take fewer bytes than offered. The loop resumes at done and stops at the first call
  // that returns 0 or -1.
  for (std::size_t done = 0; ok && done < content.size();) {
    const int n = ::_write(fd, content.data() + done, static_cast<unsigned>(content.size() - done));
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // _commit pushes the data to disk. It runs even after a failed write, and ok stays false if
  // either step failed.
  ok = ::_commit(fd) == 0 && ok;
  ::_close(fd);
  if (!ok) {
    const std::error_code ec(errno, std::generic_category());
    ::_wunlink(wide.c_str());
    throw Error(FileErrorKind(ec), WithReason("cannot write " + path, ec), ec);
  }
}

// Returns the bytes free to the calling user, which quotas can make smaller than the disk's free
// total. On failure it returns 0 with ec set.
std::uint64_t FreeSpace(const std::string& folder, std::error_code& ec) {
  ULARGE_INTEGER avail{};
  if (!::GetDiskFreeSpaceExW(Wide(folder).c_str(), &avail, nullptr, nullptr)) {
    ec = LastError();
    return 0;
  }
  ec.clear();
  return avail.QuadPart;
}

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  ::localtime_s(&tm, &t);
  return tm;
}

// The file counts as open unless its handle is INVALID_HANDLE_VALUE or the -1 that Close stores.
bool File::IsOpen() const { return H(*this) != INVALID_HANDLE_VALUE && handle_ != -1; }

bool File::Write(const void* data, std::size_t n, std::error_code& ec) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    DWORD put = 0;
    // WriteFile takes a DWORD count, so each call is capped at 1 GiB (1 << 30). For example, 2.5
    // GiB goes out as 1, 1 and 0.5 GiB, each resuming after what was already put.
    const DWORD want = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
    if (!::WriteFile(H(*this), p, want, &put, nullptr)) {
      ec = LastError();
      return false;
    }
    p += put;
    n -= put;
  }
  ec.clear();
  return true;
}

// Writes at an absolute offset, then moves the file pointer back to where it was, so later Read
// and Write calls carry on from their old place. A zero move from FILE_CURRENT reads that place.
bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t n, std::error_code& ec) {
  LARGE_INTEGER here{}, zero{}, at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(H(*this), zero, &here, FILE_CURRENT) ||
      !::SetFilePointerEx(H(*this), at, nullptr, FILE_BEGIN)) {
    ec = LastError();
    return false;
  }
  const bool ok = Write(data, n, ec);
  // A failure to restore the pointer is reported only when the write succeeded, so the write's own
  // error takes precedence.
  if (!::SetFilePointerEx(H(*this), here, nullptr, FILE_BEGIN) && ok) {
    ec = LastError();
    return false;
  }
  return ok;
}

// Makes one ReadFile call of at most 1 GiB and may return fewer bytes than asked. A result of 0
// with ec clear means end of file.
std::size_t File::Read(void* data, std::size_t n, std::error_code& ec) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
  if (!::ReadFile(H(*this), data, want, &got, nullptr)) {
    ec = LastError();
    return 0;
  }
  ec.clear();
  return got;
}

bool File::Seek(std::uint64_t offset, std::error_code& ec) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(H(*this), at, nullptr, FILE_BEGIN)) {
    ec = LastError();
    return false;
  }
  ec.clear();
  return true;
}

std::uint64_t File::Size(std::error_code& ec) const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(H(*this), &size)) {
    ec = LastError();
    return 0;
  }
  ec.clear();
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::Flush(std::error_code& ec) {
  if (!::FlushFileBuffers(H(*this))) {
    // Windows flushes only through a handle that may write; a file opened for reading gets
    // one of its own for the moment.
    if (::GetLastError() != ERROR_ACCESS_DENIED) {
      ec = LastError();
      return false;
    }
    // ReOpenFile gives a second handle with write access to the same file. kShareAll keeps it from
    // clashing with the sharing of the handle already open. The handle lives only for this flush.
    const HANDLE writer = ::ReOpenFile(H(*this), GENERIC_WRITE, kShareAll, 0);
    if (writer == INVALID_HANDLE_VALUE) {
      ec = LastError();
      return false;
    }
    const bool flushed = ::FlushFileBuffers(writer);
    ec = flushed ? std::error_code() : LastError();
    ::CloseHandle(writer);
    return flushed;
  }
  ec.clear();
  return true;
}

bool File::Close(std::error_code& ec) {
  ec.clear();
  if (!IsOpen()) return true;
  const HANDLE h = H(*this);
  // handle_ is marked closed before CloseHandle runs. A failed close therefore still leaves the
  // File closed, and a second Close returns true without touching the handle again.
  handle_ = -1;
  if (!::CloseHandle(h)) {
    ec = LastError();
    return false;
  }
  return true;
}

// Copies from the current place in from to its end, 1 MiB at a time, reporting after each write.
// Progress may throw Cancelled, which passes straight out.
bool File::CopyFrom(File& from, const Progress& progress, std::error_code& ec) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t done = 0;
  std::error_code sizeError;
  const std::uint64_t total = from.Size(sizeError);  // 0, not known, when it has none
  for (;;) {
    const std::size_t got = from.Read(buffer.data(), buffer.size(), ec);
    if (ec) return false;
    if (got == 0) break;
    if (!Write(buffer.data(), got, ec)) return false;
    done += got;
    // max keeps the total at least done. With an unknown size (0), or a file that grew, each
    // report reads done of done.
    progress(done, std::max(total, done));
  }
  ec.clear();
  return true;
}

// Folders are refused up front with is_a_directory. FILE_FLAG_SEQUENTIAL_SCAN lets Windows read
// ahead.
File OpenForReading(const std::string& path, std::error_code& ec) {
  const std::wstring wide = Wide(path);
  if (IsFolder(wide)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return File();
  }
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ec = LastError();
    return File();
  }
  ec.clear();
  return File(reinterpret_cast<std::intptr_t>(h));
}

File CreateExclusive(const std::string& path, FileAccess access, std::error_code& ec) {
  // CREATE_NEW fails on anything already there, a link included, so nothing is followed.
  OwnerOnlyAttributes ownerOnly(false);
  // Any access other than OwnerOnly passes null, so the folder's inherited access list applies.
  SECURITY_ATTRIBUTES* security = access == FileAccess::OwnerOnly ? ownerOnly.get() : nullptr;
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, security, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ec = LastError();
    return File();
  }
  ec.clear();
  return File(reinterpret_cast<std::intptr_t>(h));
}

// Returns no error for a missing path. It returns is_a_directory for a folder and access denied
// for the read-only attribute. Otherwise it returns the result of a trial read-write open;
// OPEN_EXISTING neither creates nor truncates.
std::error_code CheckWritable(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::make_error_code(std::errc::is_a_directory);
  // The read-only attribute gives "access denied" (5), as opening the file would.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    return std::error_code(ERROR_ACCESS_DENIED, std::system_category());
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  ::CloseHandle(h);
  return {};
}

bool RenameOver(const std::string& from, const std::string& to, std::error_code& ec) {
  // MOVEFILE_REPLACE_EXISTING lets the rename replace an existing target. MOVEFILE_WRITE_THROUGH
  // returns only after the move has reached the disk.
  if (!::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ec = LastError();
    return false;
  }
  ec.clear();
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& ec) {
  // Without MOVEFILE_REPLACE_EXISTING, the move fails when to already exists.
  if (!::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    ec = LastError();
    return false;
  }
  ec.clear();
  return true;
}

// Names the folder parent\prefix-pid-N, where N is the counter modulo 1000000007 with the attempt
// number written straight after it. When the name exists it tries again, up to 100 times; any
// other error stops the loop. An empty parent makes the name relative to the current folder.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix,
                              std::error_code& ec) {
  OwnerOnlyAttributes ownerOnly(true);
  std::string base = parent;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '\\';
  for (int attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const std::string name = base + prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(counter.QuadPart % 1000000007) +
                             std::to_string(attempt);
    if (::CreateDirectoryW(Wide(name).c_str(), ownerOnly.get())) {
      ec.clear();
      return name;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  // After 100 collisions, the error here is ERROR_ALREADY_EXISTS.
  ec = LastError();
  return {};
}

// Maps the event: Ctrl+C gives SIGINT, Ctrl+Break gives SIGBREAK, and any other event gives
// SIGTERM. Swapping only from 0 keeps the first event's signal. Returning TRUE tells Windows the
// event was handled.
int ConsoleControlHandler(unsigned long event) {
  int expected = 0;
  const int signal = event == CTRL_C_EVENT       ? SIGINT
                     : event == CTRL_BREAK_EVENT ? SIGBREAK
                                                 : SIGTERM;
  g_signal.compare_exchange_strong(expected, signal);
  // Closing the console (or logging off) ends the process once the handler returns; the
  // wait gives the run the time Windows allows to stop and clean up, and the run's own exit
  // ends the wait.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    ::Sleep(4000);
  return TRUE;
}

void CatchInterrupts() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool CanAskOnTerminal() {
  // A console, not merely a character device: _isatty() says yes to NUL too.
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Reads one line from the console with echo off and places it in buffer as UTF-8, without a
// terminating zero. It opens CONIN$ and CONOUT$ itself, so it still works when the standard
// streams are redirected. It returns 0 with ec set on failure, on interrupt, or when the text does
// not fit capacity.
std::size_t ReadHiddenLine(const std::string& prompt, char* buffer, std::size_t capacity,
                           std::error_code& ec) {
  const HANDLE in = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    ec = LastError();
    return 0;
  }
  // The output handle is optional; without it, the prompt and the final line break are skipped.
  const HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD saved = 0;
  if (!::GetConsoleMode(in, &saved)) {
    ec = LastError();
    ::CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    return 0;
  }
  ::SetConsoleMode(in, (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
  const std::wstring widePrompt = Wide(prompt);
  DWORD written = 0;
  if (out != INVALID_HANDLE_VALUE)
    ::WriteConsoleW(out, widePrompt.data(), static_cast<DWORD>(widePrompt.size()), &written,
                    nullptr);
  std::wstring line(1024, L'\0');
  DWORD read = 0;
  ec.clear();
  if (!::ReadConsoleW(in, line.data(), static_cast<DWORD>(line.size()), &read, nullptr))
    ec = LastError();
  // A console event that arrived during the wait turns even a successful read into interrupted.
  if (g_signal.load() != 0) ec = std::make_error_code(std::errc::interrupted);
  ::SetConsoleMode(in, saved);
  if (out != INVALID_HANDLE_VALUE) {
    ::WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
    ::CloseHandle(out);
  }
  ::CloseHandle(in);
  std::size_t length = ec ? 0 : read;
  while (length > 0 && (line[length - 1] == L'\n' || line[length - 1] == L'\r')) --length;
  std::size_t bytes = 0;
  if (!ec && length > 0) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(length), buffer,
                                        static_cast<int>(capacity), nullptr, nullptr);
    // WideCharToMultiByte returns 0 when the UTF-8 does not fit in capacity bytes.
    if (n <= 0)
      ec = std::make_error_code(std::errc::value_too_large);
    else
      bytes = static_cast<std::size_t>(n);
  }
  ::SecureZeroMemory(line.data(), line.size() * sizeof(wchar_t));
  return ec ? 0 : bytes;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // main() gets the arguments in the ANSI code page; the system keeps them in UTF-16.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  // Falls back to argv unchanged when the system split fails or gives a different count.
  if (!wide || count != argc) {
    if (wide) ::LocalFree(wide);
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
  }
  for (int i = 0; i < count; ++i) out.push_back(PathToUtf8(std::filesystem::path(wide[i])));
  ::LocalFree(wide);
  return out;
}

void UntranslatedStandardStreams() {
  // Text mode would write CR LF for each LF: the bytes would differ from other systems'.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);  // a console shows the UTF-8 as such
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
  // Widens each byte on its own, which is enough for ASCII modes such as "rb".
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return ::_wfopen(Wide(path).c_str(), wideMode.c_str());
}

// Stays 0 until a console event arrives.
int InterruptSignal() { return g_signal.load(); }

}  // namespace qorva::platform
