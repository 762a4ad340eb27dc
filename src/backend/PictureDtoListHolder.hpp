#pragma once

#include <tuple>

#include "core/PictureDto.hpp"
#include "core/RecordField.hpp"

namespace peelora {

// The stored form of the free-play cache: {"pictures": [...]}, since the serializer writes records.
struct PictureDtoListHolder {
  PictureList pictures;

  static constexpr auto fields() {
    return std::tuple{RecordField<PictureDtoListHolder, PictureList>{"pictures", &PictureDtoListHolder::pictures}};
  }
};

}  // namespace peelora
