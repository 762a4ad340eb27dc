#include "menus/InfoScreen.hpp"

#include <string>
#include <string_view>

#include "core/ScreenDim.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/ScrollList.hpp"
#include "engine/Transform.hpp"
#include "menus/Credits.hpp"
#include "menus/Version.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {

constexpr int SORTING_ORDER = 260;  // over the options panel
constexpr float TEXT_WIDTH = 740;
constexpr float CREDITS_SIZE = 34;
// The font's line height, in ems.
constexpr float LINE_HEIGHT = 1.18f;
constexpr Color INK{110, 96, 140, 255};
constexpr const char* ABOUT =
    "Scratch the card, guess what hides under it, and keep the points you did not scratch away. "
    "Play free games any time and the daily challenge once a day; your points count in the weekly "
    "challenge.";

// The width of a character of the game's font in ems, near enough to count the lines a paragraph
// wraps into: capitals are wider than the rest, a blank narrower. The layout test lays the panel
// out with the real font and holds these to it.
float emWidth(char c) {
  if (c == ' ') return 0.25f;
  if (c >= 'A' && c <= 'Z') return 0.6f;
  if (c >= '0' && c <= '9') return 0.5f;
  return 0.43f;
}

// The lines a paragraph takes as the renderer wraps it at the text width: word by word, a word
// that does not fit the line starts the next one.
size_t lineCount(std::string_view text, float size) {
  const float blank = emWidth(' ') * size;
  size_t lines = 1;
  float x = 0;
  float word = 0;
  auto endWord = [&] {
    if (x > 0 && x + blank + word > TEXT_WIDTH) {
      ++lines;
      x = word;
    } else {
      x += (x > 0 ? blank : 0) + word;
    }
    word = 0;
  };
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      endWord();
      if (c == '\n') {
        ++lines;
        x = 0;
      }
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // one width per UTF-8 character
      word += emWidth(c) * size;
    }
  }
  endWord();
  return lines;
}

// The height of a paragraph's box: its lines at the font's line height, so the list stacks the
// paragraphs with its own spacing between them and nothing more.
float paragraphHeight(std::string_view text, float size) {
  return static_cast<float>(lineCount(text, size)) * size * LINE_HEIGHT;
}

void addParagraph(GameObject& list, const std::string& name, std::string_view text, float size, Color color,
                  FontStyle style) {
  GameObject& object = list.createChild(name);
  object.transform().setSize({TEXT_WIDTH, paragraphHeight(text, size)});
  auto& label = object.addComponent<Text>();
  label.text = std::string(text);
  label.fontSize = size;
  label.color = color;
  label.fontStyle = style;
  label.alignment = TextAnchor::UpperLeft;
  label.richText = false;
}

void build(GameObject& root) {
  using L = RoundsLayout;
  Scene& scene = root.scene();
  root.transform().setLocalPosition({540, 960, 0});
  root.transform().setSize({1080, 1920});
  root.addComponent<Canvas>().sortingOrder = SORTING_ORDER;
  root.addComponent<ScreenDim>().color = L::DIM;
  auto& screen = root.addComponent<InfoScreen>();

  L::panel(scene, root, "PanelShadow", {-470, -780 + 14, 940, 1560}, L::SHADOW, 60);
  GameObject& card = L::panel(scene, root, "Panel", {-470, -780, 940, 1560}, Color::white(), 60);
  L::label(scene, card, "Title", {-420, -740, 840, 120}, "About Peelora", 80, L::DEEP_PURPLE);
  Text& version = L::label(scene, card, "Version", {-420, -630, 840, 60}, "", 40, L::PURPLE);
  version.gameObject().addComponent<Version>();

  GameObject& listObject = L::object(scene, &card, "Credits", {-400, -550, 800, 1080});
  auto& list = listObject.addComponent<ScrollList>();
  list.spacing = 24;
  // As far in from the top as the text is from the sides.
  list.paddingTop = (800 - TEXT_WIDTH) / 2;
  list.paddingBottom = 30;
  list.backgroundColor = Color{246, 241, 255, 255};
  addParagraph(listObject, "About", ABOUT, 40, L::DEEP_PURPLE, FontStyle::Bold);
  std::string_view credits = Credits::TEXT;
  int n = 0;
  while (!credits.empty()) {
    size_t end = credits.find("\n\n");
    std::string_view paragraph = credits.substr(0, end);
    while (!paragraph.empty() && paragraph.back() == '\n') paragraph.remove_suffix(1);
    if (!paragraph.empty()) {
      addParagraph(listObject, "Credit" + std::to_string(++n), paragraph, CREDITS_SIZE, INK, FontStyle::Normal);
    }
    credits = end == std::string_view::npos ? std::string_view{} : credits.substr(end + 2);
  }

  Button& close = L::button(scene, card, "CloseButton", {-250, 580, 500, 150}, L::PURPLE, L::DEEP_PURPLE, "Close", 64);
  close.onClick.addListener([&screen] { screen.hide(); });
}

}  // namespace

void InfoScreen::hide() { gameObject().setActive(false); }

Template InfoScreen::panelTemplate() { return Template(NAME, build); }

}  // namespace peelora
