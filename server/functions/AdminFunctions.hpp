#pragma once

#include <set>
#include <string>

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "getAllPictures" and "addPicture", for whoever holds the administration secret.
class AdminFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

  // The picture of an "addPicture" call, checked in this order: the serializer's shape, an http
  // or https url, a category of the catalogue, four different non-empty option names, at least
  // one option correct. Throws INVALID_ARGUMENT with a plain sentence for the first refusal.
  static PictureRecord readPicture(const std::string& pictureJson, const std::set<std::string>& categories);
  // An absolute http or https address with a host, without blanks or control characters.
  static bool isWebAddress(const std::string& url);
  // Adds the picture of an "addPicture" call after readPicture's checks, unless the catalogue
  // holds its url already; returns its id. Throws INVALID_ARGUMENT for a refusal.
  static int64_t addCheckedPicture(BackendContext& context, const std::string& pictureJson);

 private:
  static void requireSecret(const BackendContext& context, const Arguments& arguments);
  // Whether getAllPictures lists a picture with exactly this url.
  static bool catalogueHolds(BackendContext& context, const std::string& url);
  static std::string getAllPictures(BackendContext& context, const Arguments& arguments);
  static std::string addPicture(BackendContext& context, const Arguments& arguments);
};

}  // namespace peelora::server
