#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/RecordField.hpp"
#include "core/RecordFormatError.hpp"

namespace peelora {

// Reads a JSON tree (nlohmann::json or ordered_json) into a record, by the record's fields().
// An absent key leaves the field at its initial value; an absent or null list reads as an empty
// list and an absent or null nested record as a record with initial values (never null); a null
// number or flag leaves the initial value; unknown keys are ignored. A value of the wrong type
// throws RecordFormatError naming its place ("topPlayers[1].isPremium").
class RecordReader {
 public:
  // Fills the fields whose keys the tree has; `path` names the place in errors ("" at the top).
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

 private:
  template <class>
  struct IsSharedPtr : std::false_type {};
  template <class U>
  struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};

  static std::string where(const std::string& path) { return path.empty() ? "" : "\"" + path + "\": "; }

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
};

}  // namespace peelora
