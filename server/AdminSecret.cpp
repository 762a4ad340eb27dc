#include "server/AdminSecret.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace peelora::server {

namespace {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

AdminSecret::AdminSecret(std::string value) : value_(trim(value)) {}

AdminSecret AdminSecret::fromFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read the administration secret file " + path);
  std::string line;
  std::getline(file, line);
  AdminSecret secret(line);
  if (!secret.configured()) throw std::runtime_error("the administration secret file " + path + " is empty");
  return secret;
}

AdminSecret AdminSecret::fromEnvironment() {
  const char* value = std::getenv(ENVIRONMENT_VARIABLE);
  return AdminSecret(value != nullptr ? value : "");
}

bool AdminSecret::matches(std::string_view candidate) const {
  if (value_.empty()) return false;
  // Walks the whole secret whatever the candidate holds; no early exit on the first difference.
  volatile unsigned char difference = value_.size() == candidate.size() ? 0 : 1;
  for (size_t i = 0; i < value_.size(); ++i) {
    unsigned char other = i < candidate.size() ? static_cast<unsigned char>(candidate[i]) : 0;
    difference = difference | (static_cast<unsigned char>(value_[i]) ^ other);
  }
  return difference == 0;
}

}  // namespace peelora::server
