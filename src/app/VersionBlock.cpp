/*
 * Supplies the running program's version strings by full table path. On Windows they are read once
 * from the program file's own version resource, elsewhere built from compiled-in constants. Query
 * looks up an exact path.
 */
#include "VersionBlock.h"

#include <vector>

#include "platform.h"
#include "version.h"

namespace qorva {
namespace {

#ifdef _WIN32
TVersionBlock FromProgramFile() {
  const std::vector<std::string> keys = {"CompanyName",  "FileDescription", "FileVersion",
                                         "InternalName", "LegalCopyright",  "OriginalFileName",
                                         "ProductName",  "ProductVersion"};
  platform::VersionResource resource =
      platform::ReadProgramVersionResource(kVersionTablePath, keys);
  std::map<std::string, std::string> values;
  // The resource yields bare keys; prefixing each with the table path lets Query take the same
  // full paths on every platform.
  for (auto& [key, value] : resource.values) values[kVersionTablePath + key] = std::move(value);
  return TVersionBlock(std::move(values), resource.size);
}
#endif

}  // namespace

const TVersionBlock& TVersionBlock::Program() {
#ifdef _WIN32
  static const TVersionBlock block = FromProgramFile();
#else
  static const TVersionBlock block([] {
    const std::string t = kVersionTablePath;
    return std::map<std::string, std::string>{
        {t + "CompanyName", QORVA_COMPANY},
        {t + "FileDescription", "QORVA File Encryption Utility"},
        {t + "FileVersion", QORVA_VERSION},
        {t + "InternalName", "qorva-encryptor"},
        {t + "LegalCopyright", QORVA_COPYRIGHT},
        {t + "OriginalFileName", "qorva-encryptor"},
        {t + "ProductName", "QORVA File Encryption Utility"},
        {t + "ProductVersion", QORVA_VERSION},
    };
  }());
#endif
  return block;
}

std::size_t TVersionBlock::Size() const {
  // Without a stored size, each entry counts its path, its value and two bytes: a 10-character
  // path with a 3-character value adds 15. An empty block gives 0.
  if (size_) return *size_;
  std::size_t size = 0;
  for (const auto& [path, value] : values_) size += path.size() + value.size() + 2;
  return size;
}

std::optional<std::string> TVersionBlock::Query(const std::string& path) const {
  auto it = values_.find(path);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace qorva
