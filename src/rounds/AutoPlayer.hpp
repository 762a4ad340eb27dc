#pragma once

#include <optional>
#include <random>
#include <string>

#include "engine/Component.hpp"
#include "engine/Input.hpp"
#include "engine/Routine.hpp"

namespace peelora {

class Button;

// Demo mode: plays whole free-play games by itself as a player would (strokes across the card,
// a press on one of the answers, "Next", "Finish", back to the first scene), writes each game's
// final points to the log and quits after the last game. Lives among the kept objects.
// It scratches and presses with a pointer of its own, which the frame loop lays over the
// platform's input (applyPointer), so its strokes and taps go through the event system exactly
// as a player's do: whatever covers a button catches the tap, as it would a finger.
class AutoPlayer : public Component {
 public:
  int games = 1;
  // Where a picture of every state a player meets is saved, numbered in order, so a person can
  // page through whole games; empty for none.
  std::string screenshotDir;

  // Puts an AutoPlayer among the kept objects; starts a new run, which has not failed yet.
  static AutoPlayer& install(int games, std::string screenshotDir);

  void start() override;
  void onDestroy() override;
  int gamesFinished() const { return finished; }
  // Whether a demo run stopped short (the error screen came up, or a scene got stuck).
  static bool failed() { return failedRun; }
  // Before each frame: while the demo pointer is down, or in the frame it comes up, it replaces
  // the pointer of the frame's input (press and release edges included).
  static void applyPointer(InputState& input);
  // Whether a picture is taken at the end of this frame (asked after the update): a headless demo
  // draws only those frames.
  static bool frameWanted() { return frameWanted_; }

 private:
  Routine play();
  Routine playMenu();
  Routine playScratch();
  Routine playGuess();
  Routine playFinalScore();
  // A literal state name: no owning temporaries inside a co_await (g++ 12 destroys them twice).
  // Inside a game the file name also tells the game and round ("014-g1-r3-Guess.png").
  Routine screenshot(const char* state);
  // The back key in the next frame: the leave-game dialog, looked at and closed with "Stay".
  Routine lookAtLeaveDialog();
  static Button* buttonNamed(const std::string& name);
  // Press in the next frame, release in the one after, at the centre of the button's rect.
  Routine tap(const char* buttonName);
  Routine tapAt(Vec2 design);
  // A house advertisement after "Finish": looked at, then closed with its "X" as a player would.
  Routine closeInterstitial();

  static inline bool failedRun = false;
  static inline bool frameWanted_ = false;
  int finished = 0;
  int shots = 0;
  std::mt19937 random{20261223};
};

}  // namespace peelora
