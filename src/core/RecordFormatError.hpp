#pragma once

#include <stdexcept>

namespace peelora {

// Text or a tree that cannot be read into a record: not JSON, or a value of the wrong type.
class RecordFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace peelora
