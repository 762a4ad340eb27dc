#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/RecordField.hpp"

namespace peelora {

// Writes a record as a JSON tree by its fields(), keys in field order. Null strings are written
// as JSON null.
class RecordWriter {
 public:
  template <SerializableRecord T>
  static nlohmann::ordered_json toTree(const T& record) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::apply([&](const auto&... field) { (write(out[field.key], record.*(field.member)), ...); },
               T::fields());
    return out;
  }

 private:
  static void write(nlohmann::ordered_json& out, const std::optional<std::string>& value) {
    out = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  }
  static void write(nlohmann::ordered_json& out, bool value) { out = value; }
  static void write(nlohmann::ordered_json& out, int32_t value) { out = value; }
  static void write(nlohmann::ordered_json& out, int64_t value) { out = value; }

  template <SerializableRecord M>
  static void write(nlohmann::ordered_json& out, const M& value) {
    out = toTree(value);
  }

  // A null nested record is written with its initial values, as it would read back anyway.
  template <class U>
  static void write(nlohmann::ordered_json& out, const std::shared_ptr<U>& value) {
    out = value ? toTree(*value) : toTree(std::remove_const_t<U>{});
  }

  template <class U>
  static void write(nlohmann::ordered_json& out, const std::vector<U>& values) {
    out = nlohmann::ordered_json::array();
    for (const U& value : values) {
      write(out.emplace_back(), value);
    }
  }
};

}  // namespace peelora
