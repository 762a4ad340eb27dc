#pragma once

#include <string>

namespace peelora {

// How long the round's picture has been failing to download, across loads of its scene: the
// loading screen's time-out and the error screen's restart reload the scene, and the round then
// asks for the same picture again. A picture is given up once it failed in MAX_SCENE_LOADS loads of
// its scene, or MAX_SECONDS of real time after its first load began without arriving (an address
// that hangs). Once a picture of the round was given up, the round's further pictures are its last
// tries: each is given up at its first failure, and together they have LAST_TRIES_SECONDS, so a
// bundle whose addresses are all dead costs the player about one picture's wait, not one per
// picture. Only the latest picture is followed. Main thread.
class PictureAttempts {
 public:
  static constexpr int MAX_SCENE_LOADS = 3;
  static constexpr double MAX_SECONDS = 30.0;
  static constexpr double LAST_TRIES_SECONDS = 10.0;

  // A load of the scene begins downloading `url` at real time `now` (seconds).
  static void beginLoad(const std::string& url, double now);
  // A download of `url` failed in the current load.
  static void failed(const std::string& url);
  static bool givenUp(const std::string& url, double now);
  // `url` was given up at `now`: the round's next pictures are its last tries.
  static void gaveUp(const std::string& url, double now);
  // The round's last tries have had their time: no further picture is to be tried.
  static bool roundGivenUp(double now);
  // The round is over (its picture arrived, it ended in the error screen, a new round begins):
  // the next load starts afresh.
  static void reset();
};

}  // namespace peelora
