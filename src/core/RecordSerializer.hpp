#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/RecordField.hpp"
#include "core/RecordFormatError.hpp"

namespace peelora {

// Records to compact JSON and back; keys are the field names, written in field order.
// Reading: an absent key leaves the field at its initial value; an absent or null list reads as an
// empty list and an absent or null nested record as a record with initial values (never null);
// a null number or flag leaves the initial value; unknown keys are ignored. A value of the wrong
// type, or text that is not JSON, throws RecordFormatError naming the key. Null strings are
// std::nullopt and written as JSON null.
class RecordSerializer {
 public:
  template <SerializableRecord T>
  static std::string toJson(const T& record, bool prettyPrint = false) {
    return prettyPrint ? toTree(record).dump(4) : toTree(record).dump();
  }

  template <SerializableRecord T>
  static nlohmann::ordered_json toTree(const T& record) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::apply([&](const auto&... field) { (write(out[field.key], record.*(field.member)), ...); },
               T::fields());
    return out;
  }

  template <SerializableRecord T>
  static T fromJson(std::string_view text) {
    return fromTree<T>(parse(text));
  }

  template <SerializableRecord T, class Json>
  static T fromTree(const Json& tree) {
    T record{};
    fill(record, tree, "");
    return record;
  }

 private:
  // Text to a tree; RecordFormatError when it is not JSON.
  static nlohmann::json parse(std::string_view text);

  template <class>
  struct IsSharedPtr : std::false_type {};
  template <class U>
  struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};

  static std::string where(const std::string& path) { return path.empty() ? "" : "\"" + path + "\": "; }

  // Fills the fields whose keys the tree has; `path` names the place in errors.
  template <SerializableRecord T, class Json>
  static void fill(T& record, const Json& tree, const std::string& path) {
    if (!tree.is_object()) {
      throw RecordFormatError(where(path) + "expected an object");
    }
    std::apply(
        [&](const auto&... field) {
          (readKey(record.*(field.member), tree, field.key, path), ...);
        },
        T::fields());
  }

  template <class M, class Json>
  static void readKey(M& member, const Json& tree, const char* key, const std::string& path) {
    auto found = tree.find(key);
    if (found == tree.end()) {
      if constexpr (IsSharedPtr<M>::value) {
        member = std::make_shared<std::remove_const_t<typename M::element_type>>();
      }
      return;
    }
    read(member, *found, path.empty() ? std::string(key) : path + "." + key);
  }

  template <class Json>
  static void read(std::optional<std::string>& member, const Json& value, const std::string& path) {
    if (value.is_null()) {
      member.reset();
    } else if (value.is_string()) {
      member = value.template get<std::string>();
    } else {
      throw RecordFormatError(where(path) + "expected a string or null");
    }
  }

  template <class Json>
  static void read(bool& member, const Json& value, const std::string& path) {
    if (value.is_boolean()) {
      member = value.template get<bool>();
    } else if (!value.is_null()) {
      throw RecordFormatError(where(path) + "expected true or false");
    }
  }

  template <class Json>
  static void read(int64_t& member, const Json& value, const std::string& path) {
    if (!value.is_null()) {
      member = wholeNumber(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), path);
    }
  }

  template <class Json>
  static void read(int32_t& member, const Json& value, const std::string& path) {
    if (!value.is_null()) {
      member = static_cast<int32_t>(wholeNumber(value, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max(), path));
    }
  }

  template <class M, class Json>
    requires SerializableRecord<M>
  static void read(M& member, const Json& value, const std::string& path) {
    member = M{};
    if (!value.is_null()) {
      fill(member, value, path);
    }
  }

  template <class U, class Json>
  static void read(std::shared_ptr<U>& member, const Json& value, const std::string& path) {
    auto made = std::make_shared<std::remove_const_t<U>>();
    if (!value.is_null()) {
      fill(*made, value, path);
    }
    member = std::move(made);
  }

  template <class U, class Json>
  static void read(std::vector<U>& member, const Json& value, const std::string& path) {
    member.clear();
    if (value.is_null()) {
      return;
    }
    if (!value.is_array()) {
      throw RecordFormatError(where(path) + "expected a list");
    }
    member.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      U element{};
      read(element, value[i], path + "[" + std::to_string(i) + "]");
      member.push_back(std::move(element));
    }
  }

  template <class Json>
  static int64_t wholeNumber(const Json& value, int64_t low, int64_t high, const std::string& path) {
    if (value.is_number_unsigned()) {
      auto u = value.template get<uint64_t>();
      if (u <= static_cast<uint64_t>(high)) {
        return static_cast<int64_t>(u);
      }
    } else if (value.is_number_integer()) {
      auto i = value.template get<int64_t>();
      if (i >= low && i <= high) {
        return i;
      }
    } else {
      throw RecordFormatError(where(path) + "expected a whole number");
    }
    throw RecordFormatError(where(path) + "number out of range");
  }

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
