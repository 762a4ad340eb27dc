/*
 * Parses text into a JSON tree and turns the library's exceptions into RecordFormatError.
 */
#include "core/RecordSerializer.hpp"

namespace peelora {

nlohmann::json RecordSerializer::parse(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw RecordFormatError(std::string("not JSON: ") + e.what());
  }
}

}  // namespace peelora
