#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/OptionDto.hpp"
#include "core/RecordField.hpp"

namespace peelora {

// One picture of the game. Shared by reference (the free-play cache, the game session and a scene
// may hold the same one) and never changed once filled; the cache removes pictures by identity.
// The field order is the stored format of the free-play cache: do not reorder or rename.
struct PictureDto {
  std::optional<std::string> category;
  std::optional<std::string> url;
  bool shouldBeScaled = false;
  bool allowedFreePlay = false;
  int32_t challengeVersion = -1;
  OptionPtr option1;
  OptionPtr option2;
  OptionPtr option3;
  OptionPtr option4;

  PictureDto() = default;

  static constexpr auto fields() {
    using S = std::optional<std::string>;
    return std::tuple{RecordField<PictureDto, S>{"category", &PictureDto::category},
                      RecordField<PictureDto, S>{"url", &PictureDto::url},
                      RecordField<PictureDto, bool>{"shouldBeScaled", &PictureDto::shouldBeScaled},
                      RecordField<PictureDto, bool>{"allowedFreePlay", &PictureDto::allowedFreePlay},
                      RecordField<PictureDto, int32_t>{"challengeVersion", &PictureDto::challengeVersion},
                      RecordField<PictureDto, OptionPtr>{"option1", &PictureDto::option1},
                      RecordField<PictureDto, OptionPtr>{"option2", &PictureDto::option2},
                      RecordField<PictureDto, OptionPtr>{"option3", &PictureDto::option3},
                      RecordField<PictureDto, OptionPtr>{"option4", &PictureDto::option4}};
  }
};

using PicturePtr = std::shared_ptr<const PictureDto>;
using PictureList = std::vector<PicturePtr>;

}  // namespace peelora
