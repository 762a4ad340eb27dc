/*
 * Loads a secret from a file or the environment, trims it and compares candidates with it. The
 * text and its generation live in one block behind a mutex, which copies of the object share.
 * Checks first take their own copy of the text under the lock, so a replacement in the middle of a
 * check cannot mix two secrets.
 */
#include "server/AdminSecret.hpp"

#include <cctype>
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

// No lock is needed here, since no other object shares the new block yet.
AdminSecret::AdminSecret(std::string value) { shared_->value = trim(value); }

std::string AdminSecret::value() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->value;
}

bool AdminSecret::configured() const { return !value().empty(); }

void AdminSecret::replace(const AdminSecret& fresh) {
  // The new value is read before this object's lock is taken: if both share one block, locking its
  // mutex twice in one thread would be undefined behaviour.
  std::string value = fresh.value();
  std::lock_guard lock(shared_->mutex);
  if (shared_->value == value) return;
  shared_->value = std::move(value);
  ++shared_->generation;
}

uint64_t AdminSecret::generation() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->generation;
}

bool AdminSecret::hasAgreedForm() const {
  const std::string secret = value();
  // 8-4-4-4-12 hexadecimal digits twice, joined by "-".
  static constexpr std::string_view SHAPE = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  if (secret.size() != SHAPE.size()) return false;
  for (size_t i = 0; i < SHAPE.size(); ++i) {
    const bool dash = secret[i] == '-';
    // A dash must stand exactly where SHAPE has one, and every other place needs a hexadecimal
    // digit. The cast matters because std::isxdigit is undefined for negative values.
    if ((SHAPE[i] == '-') != dash || (!dash && !std::isxdigit(static_cast<unsigned char>(secret[i])))) return false;
  }
  return true;
}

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
  const std::string secret = value();
  // Without this check an empty candidate would match a secret that is not configured.
  if (secret.empty()) return false;
  // Walks the whole secret whatever the candidate holds; no early exit on the first difference.
  volatile unsigned char difference = secret.size() == candidate.size() ? 0 : 1;
  for (size_t i = 0; i < secret.size(); ++i) {
    unsigned char other = i < candidate.size() ? static_cast<unsigned char>(candidate[i]) : 0;
    difference = difference | (static_cast<unsigned char>(secret[i]) ^ other);
  }
  return difference == 0;
}

}  // namespace peelora::server
