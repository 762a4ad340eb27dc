#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/UserDto.hpp"

namespace peelora {

// The reply to an account creation: the user record plus the outcome ("CREATED", "INVALID",
// "USER_ALREADY_EXIST" or whatever else the backend says).
struct CreateUserResponse : UserDto {
  std::optional<std::string> status;

  CreateUserResponse() = default;

  static constexpr auto fields() {
    return std::tuple_cat(UserDto::fields(),
                          std::tuple{RecordField<CreateUserResponse, std::optional<std::string>>{
                              "status", &CreateUserResponse::status}});
  }
};

}  // namespace peelora
