#pragma once

#include <string>

namespace peelora {

// How long the round's picture has been failing to download, across loads of its scene: the
// loading screen's time-out reloads the scene, and a challenge round then asks for the same
// picture again. A picture is given up once it failed in MAX_SCENE_LOADS loads of its scene, or
// MAX_SECONDS of real time after its first load began without arriving (an address that hangs).
// Only the latest picture is followed. Main thread.
class PictureAttempts {
 public:
  static constexpr int MAX_SCENE_LOADS = 3;
  static constexpr double MAX_SECONDS = 30.0;

  // A load of the scene begins downloading `url` at real time `now` (seconds).
  static void beginLoad(const std::string& url, double now);
  // A download of `url` failed in the current load.
  static void failed(const std::string& url);
  static bool givenUp(const std::string& url, double now);
  // The picture arrived or was given up: the next load of it starts afresh.
  static void forget(const std::string& url);
  static void reset();
};

}  // namespace peelora
