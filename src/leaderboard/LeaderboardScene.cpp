/*
 * Builds the leaderboard screen in code. build() creates the canvas and its controller first, then
 * the header, winner card, points line, list panel and overlays, and gives the controller
 * references to the widgets it works with. The controller also receives a row template, whose
 * builder, buildRow(), lays out one row and fills the references of its LeaderboardItem. The empty
 * and short list notes start hidden and are wired to the list through their own components.
 */
#include "leaderboard/LeaderboardScene.hpp"

#include "core/Overlays.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/ScrollList.hpp"
#include "engine/UiImage.hpp"
#include "leaderboard/EmptyListNote.hpp"
#include "leaderboard/LeaderboardItem.hpp"
#include "leaderboard/LeaderboardSceneManager.hpp"
#include "leaderboard/ShortListNote.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {

using L = RoundsLayout;

constexpr Color INK{61, 20, 128, 255};
constexpr Color SOFT_INK{110, 96, 140, 255};
constexpr Color PILL{40, 12, 96, 150};
constexpr Color GLASS{255, 255, 255, 56};
constexpr Color DARK_PINK{196, 44, 92, 255};
// Under the own row's green rank.
constexpr Color NIGHT{24, 6, 56, 255};

// For texts that must keep to one line: wrapping is off and the ellipsis marks what does not fit.
// It returns the same label, so the caller can store its address in the item.
Text& oneLine(Text& text, TextAnchor alignment) {
  text.alignment = alignment;
  text.wrap = false;
  text.ellipsis = true;
  text.richText = false;  // user names are shown as typed, tags and all
  return text;
}

// Builds one row around its centre, so the left edge is -W / 2 and the top is -H / 2. The order of
// creation matters where pieces overlap: the own-row marker comes after the ordinary card and
// badge it covers, and before the texts and medal that must stay visible on it.
void buildRow(GameObject& row) {
  Scene& scene = row.scene();
  constexpr float W = LeaderboardScene::ROW_WIDTH;
  constexpr float H = LeaderboardScene::ROW_HEIGHT;
  constexpr float LEFT = -W / 2;
  row.transform().setSize({W, H});
  auto& item = row.addComponent<LeaderboardItem>();
  L::panel(scene, row, "Card", {LEFT, -H / 2, W, H}, Color::white(), 34);

  L::panel(scene, row, "RankBadge", {LEFT + 20, -45, 90, 90}, L::PURPLE, 45);

  // The player's own row: a gold frame round a dark card, a "You" tab on its top edge, and its
  // rank on a dark badge in a gold ring, where the row's green reads clearly.
  GameObject& own = L::panel(scene, row, "OwnRow", {LEFT, -H / 2, W, H}, L::GOLD, 34);
  // Inset by 7 on each side, which leaves a gold frame 7 pixels wide.
  L::panel(scene, own, "Fill", {LEFT + 7, -H / 2 + 7, W - 14, H - 14}, INK, 28);
  // Of the tab's 42 pixels of height, 20 stand above the row's top edge.
  GameObject& tab = L::panel(scene, own, "YouTab", {W / 2 - 190, -H / 2 - 20, 140, 42}, L::GOLD, 21);
  L::label(scene, tab, "Text", {-70, -21, 140, 42}, "YOU", 30, INK);
  L::panel(scene, own, "RankRing", {LEFT + 20, -45, 90, 90}, L::GOLD, 45);
  // 76 wide within the ring's 90, again leaving 7 pixels of gold all round.
  L::panel(scene, own, "RankBadge", {LEFT + 27, -38, 76, 76}, NIGHT, 38);
  // Stays hidden until showOwnRowMarker() is called on the row's item.
  own.setActive(false);
  item.ownRowMarker = &own;

  // Shares its centre, LEFT + 65, with the badge but is 6 pixels wider on each side, which gives
  // long ranks some room.
  item.rank = &L::label(scene, row, "Rank", {LEFT + 14, -45, 102, 90}, "", 44, Color::white());
  item.rank->wrap = false;

  GameObject& medal = L::object(scene, &row, "Medal", {LEFT + 126, -46, 92, 92});
  auto& icon = medal.addComponent<UiImage>();
  icon.color = Color::clear();  // no medal: nothing shows until setIcon
  icon.preserveAspect = true;
  medal.addComponent<Button>().targetGraphic = &icon;
  item.icon = &icon;

  // The name ends at LEFT + 636 and the points begin at LEFT + 650, so a long name is cut before
  // it can run into them.
  item.username = &oneLine(L::label(scene, row, "Username", {LEFT + 236, -H / 2, 400, H}, "", 46, INK),
                           TextAnchor::MiddleLeft);
  item.points = &oneLine(L::label(scene, row, "Points", {LEFT + 650, -H / 2, 280, H}, "", 44, L::PURPLE),
                         TextAnchor::MiddleRight);
}

}  // namespace

Template LeaderboardScene::rowTemplate() { return Template("LeaderboardItem", buildRow); }

void LeaderboardScene::build(Scene& scene) {
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<LeaderboardSceneManager>();
  controller.leaderboardItemTemplate = rowTemplate();

  controller.backToMainMenuButton =
      &L::button(scene, canvas, "BackButton", {40, 56, 210, 110}, L::PINK, DARK_PINK, "Back", 52);
  // Centred on the screen, clear of the back button.
  L::label(scene, canvas, "Title", {270, 46, 540, 130}, "Leaderboard", 86, Color::white());

  GameObject& pill = L::panel(scene, canvas, "CountdownPill", {190, 200, 700, 86}, PILL, 43);
  // Rects inside a panel count from the panel's centre: -350, -43 with 700 x 86 covers the pill
  // exactly.
  controller.countdown = &L::label(scene, pill, "Countdown", {-350, -43, 700, 86}, "Ends in \u2026", 44, Color::white());

  // The same size as the card but 14 pixels lower, and created before it, so only a strip shows
  // below the card.
  L::panel(scene, canvas, "WinnerShadow", {60, 324, 960, 200}, L::SHADOW, 48);
  GameObject& winner = L::panel(scene, canvas, "WinnerCard", {60, 310, 960, 200}, Color::white(), 48);
  GameObject& crown = L::object(scene, &winner, "Medal", {-450, -75, 150, 150});
  auto& crownImage = crown.addComponent<UiImage>();
  crownImage.sprite = Resources::loadSprite(LeaderboardSceneManager::GOLD_MEDAL);
  crownImage.preserveAspect = true;
  crownImage.raycastTarget = false;
  // Faded until a winner is known, so "No winner yet" does not stand beside a gold medal.
  crownImage.color = LeaderboardSceneManager::NO_WINNER_MEDAL_TINT;
  controller.previousWinnerMedal = &crownImage;
  L::label(scene, winner, "Caption", {-280, -80, 720, 60}, "Last week's winner", 40, SOFT_INK).alignment =
      TextAnchor::MiddleLeft;
  // Name and points in one line of text; a long name wraps rather than cutting the points off.
  Text& winnerLine = L::label(scene, winner, "PreviousWinner", {-280, -30, 720, 120}, "No winner yet", 44, INK);
  winnerLine.alignment = TextAnchor::MiddleLeft;
  // The line carries a user name, so tags in it must not be interpreted.
  winnerLine.richText = false;
  controller.previousWinnerText = &winnerLine;

  controller.currentPoints = &L::label(scene, canvas, "CurrentPoints", {60, 536, 960, 96}, "", 58, Color::white());

  GameObject& listPanel = L::panel(scene, canvas, "ListPanel", {40, 650, 1000, 1230}, GLASS, 50);
  // Leaves a margin of 10 pixels on every side of the 1000 x 1230 panel.
  GameObject& list = L::object(scene, &listPanel, "List", {-490, -605, 980, 1210});
  auto& scroll = list.addComponent<ScrollList>();
  scroll.spacing = 18;
  scroll.paddingTop = 30;
  scroll.paddingBottom = 30;
  // This object should hold rows only: EmptyListNote takes any child as a row, so both notes are
  // children of the panel instead.
  controller.leaderboardContent = &list;
  Text& note = L::label(scene, listPanel, "EmptyListNote", {-440, -200, 880, 260},
                        "No points yet this week.\nPlay a game and be the first!", 56, Color::white());
  note.gameObject().setActive(false);
  // Under a list of a few rows: last week's medals and a line, placed by ShortListNote.
  GameObject& shortNote = L::object(scene, &listPanel, "ShortListNote", {-440, -170, 880, 340});
  const char* medals[] = {LeaderboardSceneManager::GOLD_MEDAL, LeaderboardSceneManager::SILVER_MEDAL,
                          LeaderboardSceneManager::BRONZE_MEDAL};
  for (int i = 0; i < 3; ++i) {
    // The medals start at x = -200, -60 and 80. Each is 120 wide with a gap of 20, so the group
    // spans -200 to 200 and is centred.
    GameObject& medal = L::object(scene, &shortNote, "Medal", {-200.0f + 140.0f * static_cast<float>(i), -170, 120, 120});
    auto& image = medal.addComponent<UiImage>();
    image.sprite = Resources::loadSprite(medals[i]);
    image.preserveAspect = true;
    image.raycastTarget = false;
  }
  L::label(scene, shortNote, "Text", {-440, -20, 880, 190}, "Play more games this week\nto climb the list!", 52,
           Color::white());
  shortNote.setActive(false);
  // The component sits on the canvas, not on the note it is given, because the note itself starts
  // inactive.
  auto& shortList = canvas.addComponent<ShortListNote>();
  shortList.panel = &listPanel;
  shortList.list = &list;
  shortList.note = &shortNote;

  // Placed before the empty-list note is wired, because that component takes its loading screen
  // from this reference.
  controller.loadingScreen = &Overlays::placeLoadingScreen(scene);
  auto& empty = canvas.addComponent<EmptyListNote>();
  empty.list = &list;
  empty.loadingScreen = controller.loadingScreen.get();
  empty.note = &note.gameObject();
  Overlays::placeErrorScreen(scene);
  scene.endBuild();
}

}  // namespace peelora
