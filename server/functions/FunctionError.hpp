#pragma once

#include <stdexcept>
#include <string>

namespace peelora::server {

// A refusal that a callable function answers with: one of the wire statuses and a message that
// names what was wrong (the argument, the missing account). Messages never echo a secret.
class FunctionError : public std::runtime_error {
 public:
  FunctionError(std::string status, const std::string& message)
      : std::runtime_error(message), status_(std::move(status)) {}
  const std::string& status() const { return status_; }

  static FunctionError invalidArgument(const std::string& message) { return {"INVALID_ARGUMENT", message}; }
  static FunctionError notFound(const std::string& message) { return {"NOT_FOUND", message}; }
  static FunctionError alreadyExists(const std::string& message) { return {"ALREADY_EXISTS", message}; }
  static FunctionError permissionDenied(const std::string& message) { return {"PERMISSION_DENIED", message}; }
  static FunctionError unavailable(const std::string& message) { return {"UNAVAILABLE", message}; }

  // The HTTP status that carries a wire status.
  static int httpStatus(const std::string& status) {
    if (status == "INVALID_ARGUMENT") return 400;
    if (status == "NOT_FOUND") return 404;
    if (status == "ALREADY_EXISTS") return 409;
    if (status == "PERMISSION_DENIED") return 403;
    if (status == "UNAVAILABLE") return 503;
    return 500;
  }

 private:
  std::string status_;
};

}  // namespace peelora::server
