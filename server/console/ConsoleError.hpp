#pragma once

#include <stdexcept>
#include <string>

namespace peelora::server {

// A console request refused with an HTTP status and a sentence for the operator, which the
// console answers as {"error": sentence}.
class ConsoleError : public std::runtime_error {
 public:
  ConsoleError(int status, const std::string& sentence) : std::runtime_error(sentence), status_(status) {}
  int status() const { return status_; }

  static ConsoleError badRequest(const std::string& sentence) { return ConsoleError(400, sentence); }
  static ConsoleError notFound(const std::string& sentence) { return ConsoleError(404, sentence); }

 private:
  int status_;
};

}  // namespace peelora::server
