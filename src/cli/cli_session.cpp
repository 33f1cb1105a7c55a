#include "cli_session.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform.h"
#include "text_encoding.h"

namespace qorva::cli {

void CliMessages::Show(MessageKind, const std::string& text) { held_.push_back({false, text}); }

void CliMessages::ShowDetailed(MessageKind, const std::string& text, const std::string& detail) {
  held_.push_back({false, text, detail});
}

bool CliMessages::AskYesNo(const std::string& text) {
  held_.push_back({true, text + " [No]"});
  return false;
}

void CliMessages::Report(bool failed) {
  for (const Held& h : held_) {
    std::string lines = MessageAsLines(h.text);
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    std::fprintf(stderr, "%s%s\n",
                 h.question ? "qorva: "
                 : failed   ? "qorva: error: "
                            : "qorva: warning: ",
                 PrintableMessage(lines).c_str());
    std::string detail = MessageAsLines(h.detail);
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    if (!detail.empty()) std::fprintf(stderr, "%s\n", PrintableMessage(detail).c_str());
  }
  held_.clear();
}

CliSession::CliSession()
    : previous_helper_(SetMessages(&messages_)), module_(std::make_unique<TdmEncryptor>()) {
  module_->SetMainWindow(this);
}

CliSession::~CliSession() {
  module_->SetMainWindow(nullptr);
  SetMessages(previous_helper_);
}

namespace {

// Why `path` cannot be loaded before the loader tries: "No such file" only when it is missing;
// otherwise the system's reason (a folder without search permission, an unreadable file).
std::string CannotOpen(const std::string& path) {
  const std::filesystem::path where = platform::PathFromUtf8(path);
  std::error_code ec;
  const auto status = std::filesystem::status(where, ec);
  if (ec == std::errc::no_such_file_or_directory) return "No such file: " + path;
  if (ec) return "Cannot open " + path + ": " + ec.message();
  if (std::filesystem::is_directory(status)) return "Is a folder, not a report file: " + path;
  // A named pipe or a device can be read only once: the loader's own opening tells.
  if (!std::filesystem::is_regular_file(status)) return "";
  errno = 0;
  std::ifstream in(where, std::ios::binary);
  if (in) return "";
  const int error = errno;
  return "Cannot open " + path + ": " +
         (error ? std::generic_category().message(error) : std::string("cannot be read"));
}

}  // namespace

bool CliSession::LoadStandardInput() {
  error_.reset();
  platform::SetBinaryMode(stdin);
  const bool loaded = module_->LoadQORVAStream(stdin, "standard input");
  ReportMessages(!loaded);
  if (loaded) {
    has_reports_ = !module_->Results().TempArray.empty();
    return true;
  }
  error_ = module_->LastError();
  if (!error_) error_ = TdmEncryptor::LoadError{std::nullopt, "The input was not loaded."};
  return false;
}

bool CliSession::Load(const std::string& path) {
  error_.reset();
  if (const std::string problem = CannotOpen(path); !problem.empty()) {
    ShowWarning(problem);
    ReportMessages(true);
    error_ = TdmEncryptor::LoadError{std::nullopt, problem};
    return false;
  }
  if (progress_) {
    progress_->Start("Checking");
    module_->SetProgress([line = progress_](std::uint64_t done, std::uint64_t total) {
      line->Update(done, total);
      return true;
    });
  }
  const bool loaded = module_->LoadQORVAFile(path);
  if (progress_) {
    progress_->Finish();
    module_->SetProgress(nullptr);
  }
  ReportMessages(!loaded);
  if (loaded) {
    has_reports_ = !module_->Results().TempArray.empty();
    return true;
  }
  error_ = module_->LastError();
  if (!error_) error_ = TdmEncryptor::LoadError{std::nullopt, "The file was not loaded."};
  return false;
}

std::string PrintableName(const std::string& name) {
  return IsValidUtf8(name) ? TerminalTextFromUtf8(name) : TerminalTextFromLatin1(name);
}

std::string PrintableMessage(const std::string& text) {
  return IsValidUtf8(text) ? TerminalTextFromUtf8(text, true) : TerminalTextFromLatin1(text, true);
}

std::size_t PrintableWidth(const std::string& printable) {
  std::size_t width = 0;
  for (unsigned char c : printable)
    if ((c & 0xc0) != 0x80) ++width;
  return width;
}

void ShowOffendingLine(const TdmEncryptor::LoadError& error) {
  if (!error.line || error.line_start.empty()) return;
  // The start of the line, as kept by the loader's one pass over the input.
  std::string start = error.line_start.substr(0, 72);
  const bool cut = error.line_cut || error.line_start.size() > start.size();
  while (!start.empty() && start.back() == ' ') start.pop_back();
  std::fprintf(stderr, "Line %d (line %lld of the file, empty lines included) starts:\n  %s%s\n",
               *error.line, static_cast<long long>(error.physical_line),
               TerminalTextFromLatin1(start).c_str(), cut ? " ..." : "");
}

}  // namespace qorva::cli
