#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "server/http/HttpMessage.hpp"

namespace peelora::server::testing {

// Writes a file of a served folder, making the folders on the way.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The first value of a response header, or "".
inline std::string header(const HttpResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "";
}

}  // namespace peelora::server::testing
