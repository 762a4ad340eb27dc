#pragma once

#include <optional>
#include <random>
#include <string>

#include "engine/Component.hpp"
#include "engine/Input.hpp"
#include "engine/Routine.hpp"

namespace peelora {

// Demo mode: starts from the start-up scene as a new player would (completes the consent dialog
// when it comes, tries a too short name, then types a name of its own and creates the account),
// looks at the main menu's dialogs and options, and plays whole games by itself (the daily
// challenge once, then free play: strokes across the card, a press on one of the answers, mostly
// the right one, "Next", "Finish", back to the menu), opens the leaderboard once after a game and
// flicks its list, writes each game's final points to the log and quits after the last game.
// Lives among the kept objects.
// It scratches and presses with a pointer of its own, which the frame loop lays over the
// platform's input (applyPointer), so its strokes, taps and typing go through the event system
// exactly as a player's do: whatever covers a button catches the tap, as it would a finger.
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
  // the pointer of the frame's input (press and release edges included); text the demo typed
  // and its Enter key are added to the frame's keyboard input.
  static void applyPointer(InputState& input);
  // Whether a picture is taken at the end of this frame (asked after the update): a headless demo
  // draws only those frames.
  static bool frameWanted() { return frameWanted_; }

 private:
  Routine play();
  Routine playStartUp();
  Routine createAccount();
  Routine completeConsentDialog();
  Routine playMenu();
  Routine lookAtMenuDialogs();
  Routine lookAtOptions();
  // Looks at the leaderboard, flicks its list up, looks again and goes back to the menu.
  Routine playLeaderboard();
  Routine playScratch();
  Routine playGuess();
  Routine playFinalScore();
  // The answer to press, 0 to 3: mostly the right one, as a player who recognised the picture,
  // and a wrong one about a third of the time, so both verdicts are seen.
  int chooseOption();
  // A literal state name: no owning temporaries inside a co_await (g++ 12 destroys them twice).
  // Inside a game the file name also tells the game and round ("014-g1-r3-Guess.png").
  Routine screenshot(const char* state);
  // The back key in the next frame: the leave-game dialog, looked at and closed with "Stay".
  Routine lookAtLeaveDialog();
  // Press in the next frame, release in the one after, at the centre of the object's rect (a name
  // or a path from a root of the scene); nothing when there is no such active object.
  Routine tap(const char* objectName);
  Routine tapAt(Vec2 design);
  // Types into the focused field in the next frame (and presses Enter when asked).
  Routine type(const char* text, bool enter);
  // Typed text must outlive the frame it is typed in; literals and this member do.
  std::string nameToType;
  // A house advertisement after "Finish": looked at, then closed with its "X" as a player would.
  Routine closeInterstitial();

  static inline bool failedRun = false;
  static inline bool frameWanted_ = false;
  int finished = 0;
  int challengeAttempts = 0;
  bool menuLookedAt = false;
  bool leaderboardLookedAt = false;
  int shots = 0;
  std::mt19937 random{20261223};
};

}  // namespace peelora
