#pragma once

#include <optional>
#include <string>

namespace peelora {

// Small files in the data folder, written whole: a write goes to a temporary file that is flushed
// to disk and then renamed over the old one, so a crash leaves the old or the new text, never half.
class DataFile {
 public:
  static std::optional<std::string> read(const std::string& path);
  // ownerOnly: the file is readable by its owner only (for the device id).
  static bool write(const std::string& path, const std::string& text, bool ownerOnly = false);
  // Appends one line and flushes it to disk.
  static bool appendLine(const std::string& path, const std::string& line);
};

}  // namespace peelora
