#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/RecordField.hpp"

namespace peelora {

// One answer option of a picture. A null name is std::nullopt.
struct OptionDto {
  std::optional<std::string> name;
  bool correct = false;

  OptionDto() = default;
  OptionDto(std::optional<std::string> name, bool correct) : name(std::move(name)), correct(correct) {}

  static constexpr auto fields() {
    return std::tuple{RecordField<OptionDto, std::optional<std::string>>{"name", &OptionDto::name},
                      RecordField<OptionDto, bool>{"correct", &OptionDto::correct}};
  }
};

using OptionPtr = std::shared_ptr<const OptionDto>;

}  // namespace peelora
