/*
 * Opens the leaderboard scene on prepared backend replies and reads back what a player would see:
 * rows, medals, the winner line, the countdown and the motion of the list. A test first puts names
 * into the store and replies into the backend, then calls openLeaderboard(), because the scene
 * works from what is there when it opens. After that, time moves only by stepping frames, so waits
 * are exact and need no real clock. One fixture leaves the week to each test; the other opens a
 * list of 100 players for the scroll tests.
 */
#include <algorithm>
#include <cmath>

#include "LeaderboardFixture.hpp"
#include "engine/DrawOrder.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/UiImage.hpp"

namespace peelora {
namespace {

class Leaderboard : public test::LeaderboardFixture {};

TEST_F(Leaderboard, ShowsTheWeekInTheBackendsOrderWithPointsAndTheOwnPoints) {
  // Two users share 940 points, so ranks 1 and 2 must come from the position in the reply. The own
  // points, 57, belong to none of the rows and are passed separately.
  serveWeek({user("Marvin_the_Great", 940), user("Zelda1990", 940), user("Quokka77", 12)}, 57);
  openLeaderboard();
  const auto items = rows();
  ASSERT_EQ(items.size(), 3u);
  const char* expected[][3] = {{"1", "Marvin_the_Great", "940 pts"}, {"2", "Zelda1990", "940 pts"},
                               {"3", "Quokka77", "12 pts"}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->rank->text, expected[i][0]);
    EXPECT_EQ(items[i]->username->text, expected[i][1]);
    EXPECT_EQ(items[i]->points->text, expected[i][2]);
  }
  EXPECT_EQ(text("Canvas/CurrentPoints").text, "You have 57 points!");
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_FALSE(shown("Canvas/ListPanel/EmptyListNote")) << "rows, so no note in their place";
}

TEST_F(Leaderboard, MedalFollowsLastWeeksPlace) {
  std::vector<std::string> lastWeek;
  // 101 names put one player just beyond the last medal: player100 still gets TOP100 and player101
  // gets none, like a newcomer who was not in last week's list.
  for (int i = 1; i <= 101; ++i) lastWeek.push_back("player" + std::to_string(i));
  servePreviousWeek(players(lastWeek));
  serveWeek(players({"player1", "player2", "player3", "player4", "player100", "player101", "newcomer"}), 0);
  openLeaderboard();
  const struct {
    const char* name;
    std::optional<Icon> icon;
  } table[] = {{"player1", Icon::GOLD},        {"player2", Icon::SILVER},      {"player3", Icon::BRONZE},
               {"player4", Icon::TOP100},      {"player100", Icon::TOP100},    {"player101", std::nullopt},
               {"newcomer", std::nullopt}};
  for (const auto& c : table) {
    const UiImage& icon = *row(c.name).icon;
    if (c.icon) {
      EXPECT_EQ(icon.sprite, medal(*c.icon)) << c.name;
      // White leaves the medal's own colours untinted; a row without a medal has alpha 0 instead.
      EXPECT_EQ(icon.color, Color::white()) << c.name;
    } else {
      EXPECT_EQ(icon.sprite, nullptr) << c.name;
      EXPECT_EQ(icon.color.a, 0) << c.name << ": a row without a medal shows nothing there";
    }
  }
}

TEST_F(Leaderboard, AUserNameListedTwiceLastWeekKeepsItsBetterPlace) {
  // twice_here holds places 2 and 4. Silver is expected, so the later entry must not overwrite the
  // earlier one; place 4 would give TOP100.
  servePreviousWeek(players({"first_one", "twice_here", "third_one", "twice_here"}));
  serveWeek(players({"twice_here"}), 0);
  openLeaderboard();
  EXPECT_EQ(row("twice_here").icon->sprite, medal(Icon::SILVER));
}

TEST_F(Leaderboard, OwnRowIsFoundByTheExactStoredName) {
  // The name must match exactly: a different case or a trailing space makes it another player. The
  // last case stores no name and lists a user called "-", which is also what the main menu greets
  // when there is no name; that row must not count as the own one.
  const struct {
    std::optional<std::string> stored;
    std::string rowName;
    bool own;
  } table[] = {{"Marvin88", "Marvin88", true},
               {"marvin88", "Marvin88", false},
               {"Marvin88 ", "Marvin88", false},
               {std::nullopt, "-", false}};
  for (const auto& c : table) {
    // A fresh store for each case. Otherwise the last case, which stores nothing, would still find
    // the name from the case before it.
    KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
    if (c.stored) KeyValueStore::instance().setString("name", *c.stored);
    serveWeek(players({"someone_else", c.rowName}), 0);
    openLeaderboard();
    LeaderboardItem& own = row(c.rowName);
    EXPECT_EQ(own.username->color == Color(0, 255, 0, 255), c.own) << c.rowName;
    EXPECT_EQ(own.points->color == Color(0, 255, 0, 255), c.own) << c.rowName;
    EXPECT_EQ(own.ownRowMarker->activeSelf(), c.own) << c.rowName << ": the own row is marked by more than colour";
    EXPECT_FALSE(row("someone_else").ownRowMarker->activeSelf());
  }
}

// The contrast of two opaque colours as screen-reading guidelines count it: 4.5 and more reads
// clearly at the size of a row's text.
double contrast(Color a, Color b) {
  // Each channel is turned from its sRGB value into linear light before the weighted sum. The
  // weights add up to 1, so white gives 1 and black 0.
  auto luminance = [](Color c) {
    auto channel = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. Black and white
  // give 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(Leaderboard, TheRankReadsClearlyOnItsBadgeInTheOwnRowAndInOthers) {
  KeyValueStore::instance().setString("name", "Marvin88");
  serveWeek(players({"someone_else", "Marvin88"}), 0);
  openLeaderboard();
  // The list runs in drawing order, so the loop below can stop at the rank itself, and the last
  // match before it is the picture directly behind the text.
  const auto drawn = DrawOrder::of({&SceneManager::activeScene()});
  for (const char* name : {"Marvin88", "someone_else"}) {
    const Text& rank = *row(name).rank;
    const Vec2 centre = rank.transform().worldRect().centre();
    // The last picture drawn under the rank's middle before the rank itself.
    const UiImage* under = nullptr;
    for (Component* c : drawn) {
      if (c == &rank) break;
      // Translucent pictures are passed over, since contrast() works on opaque colours only. The
      // rank's centre stands for the whole text.
      const auto* image = dynamic_cast<const UiImage*>(c);
      if (image && image->color.a == 255 && image->transform().worldRect().contains(centre)) under = image;
    }
    ASSERT_NE(under, nullptr) << name;
    EXPECT_GE(contrast(rank.color, under->color), 4.5) << name;
  }
}

TEST_F(Leaderboard, AnEmptyWeekShowsNoRowsButStillHidesTheOverlayAndNamesLastWeeksWinner) {
  // Only last week is served, and the entry carries points for version 41. The winner line can
  // name 880 points only if 41 counts as the week before the current one.
  servePreviousWeek({user("LastChamp", 0, {{{"version", 41}, {"points", 880}}})});
  openLeaderboard();
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_TRUE(shown("Canvas/ListPanel/EmptyListNote")) << "the empty list says why it is empty";
  EXPECT_EQ(text("Canvas/WinnerCard/PreviousWinner").text, "LastChamp   880 pts");
  EXPECT_EQ(text("Canvas/CurrentPoints").text, "You have 0 points!");
}

TEST_F(Leaderboard, AShortListHasAFriendlyLineInTheRoomUnderItsRows) {
  // With no players the short-list line stays away, as the empty note has that place. Five rows
  // still leave room for the line and seven do not; the result for six is left open.
  const struct {
    int players;
    bool line;
  } cases[] = {{0, false}, {1, true}, {3, true}, {5, true}, {7, false}, {100, false}};
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (int i = 1; i <= c.players; ++i) names.push_back("player" + std::to_string(i));
    serveWeek(players(names), 0);
    openLeaderboard();
    step();
    EXPECT_EQ(shown("Canvas/ListPanel/ShortListNote"), c.line) << c.players << " players";
    if (!c.line) continue;
    const Rect line = object("Canvas/ListPanel/ShortListNote")->transform().worldRect();
    // y grows downward, so "under the rows" means that the line's top is at or beyond the bottom
    // of the last row.
    EXPECT_GE(line.y, rows().back()->transform().worldRect().bottom()) << c.players << " players: under the rows";
    EXPECT_LE(line.bottom(), object("Canvas/ListPanel")->transform().worldRect().bottom())
        << c.players << " players: inside the panel";
  }
}

TEST_F(Leaderboard, WinnerLineTakesThePointsOfLastWeeksVersionAndLightsTheMedal) {
  // Each case in a week of its own, so the cache never answers; last week is version - 1.
  const std::string initial = "No winner yet";
  // Version 43 makes last week 42, so 777 is taken and the 5 points of version 41 are ignored.
  // Version 53 looks for 52 but finds only 51: the initial text stays and one line is logged. With
  // no users at all the text stays too, but nothing is logged.
  const struct {
    int64_t version;
    nlohmann::json lastWeek;
    std::string line;
    int noPointsLines;
  } table[] = {
      {43,
       nlohmann::json::array({user("Champion", 0, {{{"version", 41}, {"points", 5}}, {{"version", 42}, {"points", 777}}}),
                              user("Runner_up", 0, {{{"version", 42}, {"points", 600}}})}),
       "Champion   777 pts", 0},
      {53, nlohmann::json::array({user("Champion", 0, {{{"version", 51}, {"points", 5}}})}), initial, 1},
      {63, nlohmann::json::array(), initial, 0},
  };
  for (const auto& c : table) {
    servePreviousWeek(c.lastWeek);
    serveMetadata(c.version, 3600);
    // Capturing starts anew for each case; the last case expects no logged line although the one
    // before it produced one.
    Log::capture();
    openLeaderboard();
    EXPECT_EQ(text("Canvas/WinnerCard/PreviousWinner").text, c.line) << c.version;
    const Color medal = SceneManager::find("Canvas/WinnerCard/Medal")->getComponent<UiImage>()->color;
    EXPECT_EQ(medal == Color::white(), c.line != initial) << c.version << ": the medal is faded without a winner";
    EXPECT_EQ(countLines("No weekly points in winner data..."), c.noPointsLines) << c.version;
  }
}

TEST_F(Leaderboard, CountdownStartsOneSecondAfterTheMetadataAndMovesEveryTenSeconds) {
  // The extra 30 seconds place the change of minute between two checks. After 1 s there are 4 min
  // 29 s left, shown as 4 min; after 31 s there are 3 min 59 s, shown as 3 min. With a tick at 1 s
  // and one every ten seconds after it, the tick at 31 s brings the new text.
  serveMetadata(42, 2 * 86400 + 3 * 3600 + 4 * 60 + 30);
  openLeaderboard();
  EXPECT_EQ(countdownText(), "Ends in \u2026");
  stepSeconds(1.0f);
  EXPECT_EQ(countdownText(), "Ends in 2 d. 3 h 4 min");
  stepSeconds(30.0f);
  EXPECT_EQ(countdownText(), "Ends in 2 d. 3 h 3 min");
}

TEST_F(Leaderboard, CountdownPastTheEndTurnsNegative) {
  // One second short of 90 minutes past the end. By the first tick that second has passed, so
  // -5400 s splits into -1 h and -30 min; without it the minutes would be cut to -29.
  serveMetadata(42, -90 * 60 + 1);
  openLeaderboard();
  stepSeconds(1.5f);
  EXPECT_EQ(countdownText(), "Ends in 0 d. -1 h -30 min");
}

TEST_F(Leaderboard, TappingAMedalRefreshesTheCountdownWithoutMovingTheTime) {
  serveMetadata(42, 3600 + 30);
  serveWeek(players({"tapper_one"}), 0);
  openLeaderboard();
  for (int i = 0; i < 12; ++i) press(*row("tapper_one").icon->gameObject().getComponent<Button>());
  // About half a second passed; a tap that moved the clock by itself would be minutes ahead.
  EXPECT_EQ(countdownText(), "Ends in 0 d. 1 h 0 min");
  // Of the 3630 s, about half a second went on the taps. Another 31 s leave roughly 3598 s, just
  // under the hour, so the text drops to 0 h 59 min.
  stepSeconds(31.0f);
  press(*row("tapper_one").icon->gameObject().getComponent<Button>());
  EXPECT_EQ(countdownText(), "Ends in 0 d. 0 h 59 min");
}

TEST_F(Leaderboard, LastWeekComesFromTheCacheInTheSameWeekAndFromTheBackendInAnother) {
  servePreviousWeek(players({"winner_41"}));
  serveWeek(players({"winner_41"}), 0);
  openLeaderboard();
  EXPECT_EQ(countLines("Fetch from server"), 1);
  // Going through the main menu makes the leaderboard open anew, so what answers the second time
  // must have been kept outside the scene.
  load("MainMenu");
  openLeaderboard();
  EXPECT_EQ(countLines("Fetch from cache"), 1);
  EXPECT_EQ(functions->callCount("previousWeekTopUsers"), 1u);
  EXPECT_EQ(row("winner_41").icon->sprite, medal(Icon::GOLD));

  // Version 43 moves last week on to 42, and the list kept for 41 no longer fits. The backend is
  // asked a second time, winner_41 drops from gold to silver, and the new list replaces the old
  // one, so only week 42 can be read afterwards.
  serveMetadata(43, 3600);
  servePreviousWeek(players({"winner_42", "winner_41"}));
  openLeaderboard();
  EXPECT_EQ(functions->callCount("previousWeekTopUsers"), 2u);
  EXPECT_EQ(row("winner_41").icon->sprite, medal(Icon::SILVER));
  ASSERT_TRUE(SharedData::getPreviousTopUsers(42));
  EXPECT_EQ(SharedData::getPreviousTopUsers(42)->size(), 2u);
  EXPECT_FALSE(SharedData::getPreviousTopUsers(41));
}

TEST_F(Leaderboard, AFailedCallShowsTheErrorScreenAndKeepsTheOverlay) {
  // The three calls fail one at a time: any single failure must keep the rows away and the overlay
  // up, even if the other two calls succeed.
  for (const char* function : {"getDbMetadata", "weeklyTop100", "previousWeekTopUsers"}) {
    functions->fail(function, {"UNAVAILABLE", "down", "UNAVAILABLE: down"});
    openLeaderboard();
    EXPECT_TRUE(errorScreenVisible()) << function;
    EXPECT_TRUE(shown("LoadingScreen")) << function;
    EXPECT_TRUE(rows().empty()) << function;
    EXPECT_FALSE(shown("Canvas/ListPanel/EmptyListNote")) << "a list still loading is not called empty";
    // Sets the fixture up afresh, so that the next round meets a failure of its own function only.
    SetUp();
  }
}

TEST_F(Leaderboard, BackButtonAndBackKeyReturnToTheMainMenu) {
  openLeaderboard();
  press(button(LeaderboardScene::BACK_BUTTON));
  step();
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  openLeaderboard();
  pressBackKey();
  step();
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(Leaderboard, LongNamesAreCutAndEveryRowSaysPts) {
  serveWeek({user("Bartholomew_the_Magnificent_Scratcher_of_Cards", 123456789)}, 0);
  openLeaderboard();
  const LeaderboardItem& item = *rows().front();
  // The whole name stays in the text. Ellipsis on and wrapping off make the cut happen when it is
  // drawn, on a single line.
  EXPECT_TRUE(item.username->ellipsis && !item.username->wrap);
  EXPECT_EQ(item.points->text, "123456789 pts");
  // The name's rect ends before the points' rect begins, so the two never overlap.
  EXPECT_LE(item.username->transform().worldRect().right(), item.points->transform().worldRect().x);
}

// The list as a player scrolls it: 100 rows, drag, fling, the ends and the wheel.
class LeaderboardList : public test::LeaderboardFixture {
 protected:
  // The base SetUp() has to run first, as it prepares what serveWeek() and openLeaderboard() use.
  // Each test then starts with the list open at its top, offset 0.
  void SetUp() override {
    LeaderboardFixture::SetUp();
    std::vector<std::string> names;
    for (int i = 1; i <= 100; ++i) names.push_back("scroller" + std::to_string(i));
    serveWeek(players(names), 0);
    openLeaderboard();
  }
  Vec2 centre() { return list().transform().worldRect().centre(); }
};

TEST_F(LeaderboardList, FollowsTheFingerThenKeepsMovingAndSlowsDown) {
  ASSERT_EQ(rows().size(), 100u);
  // The finger moves up by 300, which scrolls the list down, so the offset grows. The check asks
  // for a little less than 300.
  dragAcross(centre(), centre() - Vec2{0, 300}, 6);
  const float released = list().scrollOffset();
  EXPECT_GT(released, 290.0f);
  step();
  const float afterOne = list().scrollOffset();
  step(20);
  const float later = list().scrollOffset();
  EXPECT_GT(afterOne, released) << "a fling keeps moving";
  EXPECT_GT(later - afterOne, 0.0f);
  // At a constant speed, 20 frames would cover 20 times the distance of the first frame after the
  // release. Covering less shows that the fling slows down.
  EXPECT_LT(later - afterOne, 20 * (afterOne - released)) << "and slows down";
  stepSeconds(5.0f);
  EXPECT_FALSE(list().isMoving());
}

TEST_F(LeaderboardList, AFingerThatRestsBeforeLiftingDoesNotFling) {
  // Press, move and lift are given as separate frames, so that the test can put a pause between
  // the move and the lift.
  pointerFrame(centre(), true, true, false);
  pointerFrame(centre() - Vec2{0, 200}, true, false, false);
  const float held = list().scrollOffset();
  // The finger stays down at the same place for 30 frames, which lets the speed of the move die
  // away before the lift. The lambda is called on the spot and builds one input that is used for
  // all these frames.
  step(30, [&] {
    InputState s;
    s.pointerHeld = true;
    s.pointerPosition = centre() - Vec2{0, 200};
    return s;
  }());
  pointerFrame(centre() - Vec2{0, 200}, false, false, true);
  step(10);
  EXPECT_FLOAT_EQ(list().scrollOffset(), held);
}

TEST_F(LeaderboardList, GivesAtBothEndsAndSpringsBack) {
  pointerFrame(centre(), true, true, false);
  // Pulling down at the top turns the offset negative. The finger moves 400, but the list gives
  // way by less than MAX_GIVE.
  pointerFrame(centre() + Vec2{0, 400}, true, false, false);
  EXPECT_LT(list().scrollOffset(), 0.0f) << "pulled past the top, it gives";
  EXPECT_GT(list().scrollOffset(), -ScrollMotion::MAX_GIVE) << "but less than the finger moved";
  pointerFrame(centre() + Vec2{0, 400}, false, false, true);
  stepSeconds(1.0f);
  EXPECT_FLOAT_EQ(list().scrollOffset(), 0.0f);

  // A hard fling near the bottom goes a little past the end and comes back to rest there.
  list().setScrollOffset(list().maxScrollOffset() - 600);
  // Covers 600 in just two frames, the same distance that was left to the end, so the list still
  // has speed when it gets there.
  dragAcross(centre() + Vec2{0, 300}, centre() - Vec2{0, 300}, 2);
  float farthest = 0;
  // The farthest offset is noted frame by frame, because the overshoot is over by the time the
  // list has come to rest.
  for (int i = 0; i < 150; ++i) {
    step();
    farthest = std::max(farthest, list().scrollOffset());
  }
  EXPECT_GT(farthest, list().maxScrollOffset());
  EXPECT_LE(farthest, list().maxScrollOffset() + ScrollMotion::MAX_GIVE);
  EXPECT_FLOAT_EQ(list().scrollOffset(), list().maxScrollOffset());
}

TEST_F(LeaderboardList, MouseWheelScrollsWithinTheEnds) {
  InputState wheel;
  wheel.pointerPosition = centre();
  wheel.scroll = 250;
  step(1, wheel);
  EXPECT_FLOAT_EQ(list().scrollOffset(), 250.0f);
  // 250 - 1000 would be -750. The wheel stops at 0 within the same frame and does not pull past
  // the end as a finger does.
  wheel.scroll = -1000;
  step(1, wheel);
  EXPECT_FLOAT_EQ(list().scrollOffset(), 0.0f);
}

TEST_F(LeaderboardList, OnlyTheRowsThatShowAreDrawn) {
  RecordingRenderer renderer;
  Engine::step(DT, {}, &renderer);
  size_t drawnNames = 0;
  // rfind with position 0 tests whether a text starts with "scroller", so ranks, points and the
  // other labels are not counted. Of the 100 names, 6 to 14 may be drawn.
  for (const std::string& drawn : renderer.texts()) drawnNames += drawn.rfind("scroller", 0) == 0 ? 1 : 0;
  EXPECT_GT(drawnNames, 5u);
  EXPECT_LT(drawnNames, 15u);
}

TEST_F(LeaderboardList, ADragThatStartsOnAMedalScrollsInsteadOfTapping) {
  // Lets the countdown make its first tick, so that the text kept for comparison is a real time
  // and not the opening placeholder.
  stepSeconds(1.0f);
  const std::string before = countdownText();
  Button& medalButton = *rows()[2]->icon->gameObject().getComponent<Button>();
  const Vec2 at = medalButton.transform().worldRect().centre();
  // Presses on the medal's button and moves on while held. The gesture must go to the list,
  // leaving the button without a tap.
  dragAcross(at, at - Vec2{0, 250}, 5);
  EXPECT_GT(list().scrollOffset(), 200.0f);
  EXPECT_EQ(countdownText(), before);
}

}  // namespace
}  // namespace peelora
