#pragma once

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "dailyChallengePictures" and "markChallengeDone". A day's version is its day number (Calendar).
class ChallengeFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

  // The day's pictures, the same for every player: chosen from the day's version the first time
  // the day is asked for, then kept by the store. Pictures not allowed in free play come first;
  // a catalogue with too few of them is topped up from the free-play ones.
  static std::vector<int64_t> dayPictures(BackendContext& context, int64_t day);

 private:
  static std::string dailyChallengePictures(BackendContext& context, const Arguments& arguments);
  static std::string markChallengeDone(BackendContext& context, const Arguments& arguments);
};

}  // namespace peelora::server
