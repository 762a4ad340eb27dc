#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/RecordField.hpp"
#include "core/RecordFormatError.hpp"
#include "core/RecordReader.hpp"
#include "core/RecordWriter.hpp"

namespace peelora {

// Records to compact JSON and back; keys are the field names, written in field order. The rules
// of reading are RecordReader's; text that is not JSON throws RecordFormatError as well.
class RecordSerializer {
 public:
  template <SerializableRecord T>
  static std::string toJson(const T& record, bool prettyPrint = false) {
    return prettyPrint ? toTree(record).dump(4) : toTree(record).dump();
  }

  template <SerializableRecord T>
  static nlohmann::ordered_json toTree(const T& record) {
    return RecordWriter::toTree(record);
  }

  template <SerializableRecord T>
  static T fromJson(std::string_view text) {
    return fromTree<T>(parse(text));
  }

  template <SerializableRecord T, class Json>
  static T fromTree(const Json& tree) {
    T record{};
    RecordReader::fill(record, tree, "");
    return record;
  }

 private:
  // Text to a tree; RecordFormatError when it is not JSON.
  static nlohmann::json parse(std::string_view text);
};

}  // namespace peelora
