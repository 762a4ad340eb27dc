#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace peelora::server {

// The administration secret that "getAllPictures" and "addPicture" must carry. It comes from a
// file or an environment variable, never from the program; it is compared in constant time and
// never written anywhere.
class AdminSecret {
 public:
  static constexpr const char* ENVIRONMENT_VARIABLE = "PEELORA_ADMIN_SECRET";

  // No secret: every administration call is refused.
  AdminSecret() = default;
  explicit AdminSecret(std::string value);
  // The file's first line, without surrounding blanks; throws std::runtime_error when the file
  // cannot be read or holds no secret.
  static AdminSecret fromFile(const std::string& path);
  // The environment variable's value, or no secret when it is unset or empty.
  static AdminSecret fromEnvironment();

  bool configured() const;
  // Takes the same time for every candidate of a given length, whatever it shares with the secret.
  bool matches(std::string_view candidate) const;
  // The agreed form: two UUIDs joined by "-", 73 characters.
  bool hasAgreedForm() const;
  // Copies share one secret, so that replacing it (SIGHUP reads the file again) reaches every
  // holder at once, between two requests.
  void replace(const AdminSecret& fresh);
  // Moves on whenever replace() puts in a different secret (reading the same file again keeps it),
  // so that what was granted under the old secret can be told apart.
  uint64_t generation() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::string value;
    uint64_t generation = 0;
  };
  std::string value() const;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace peelora::server
