#pragma once

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "getAllPictures" and "addPicture", for whoever holds the administration secret.
class AdminFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

  // The picture of an "addPicture" call, checked: category, url and four named options, at least
  // one of them correct. Throws INVALID_ARGUMENT naming the field.
  static PictureRecord readPicture(const std::string& pictureJson);

 private:
  static void requireSecret(const BackendContext& context, const Arguments& arguments);
  static std::string getAllPictures(BackendContext& context, const Arguments& arguments);
  static std::string addPicture(BackendContext& context, const Arguments& arguments);
};

}  // namespace peelora::server
