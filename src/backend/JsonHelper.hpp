#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/RecordField.hpp"
#include "core/RecordSerializer.hpp"

namespace peelora {

// Bare JSON arrays through the record serializer, wrapped as {"Items": [...]}. The element type is
// a record or a shared pointer to one (e.g. PicturePtr). FromJson throws RecordFormatError.
class JsonHelper {
 public:
  template <class T>
  struct Wrapper {
    std::vector<T> Items;

    static constexpr auto fields() {
      return std::tuple{RecordField<Wrapper, std::vector<T>>{"Items", &Wrapper::Items}};
    }
  };

  template <class T>
  static std::vector<T> FromJson(std::string_view json) {
    return RecordSerializer::fromJson<Wrapper<T>>(json).Items;
  }

  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
    Wrapper<T> wrapper;
    wrapper.Items = array;
    return RecordSerializer::toJson(wrapper, prettyPrint);
  }
};

}  // namespace peelora
