#include "menus/InfoScreen.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/ScrollList.hpp"
#include "engine/Transform.hpp"
#include "engine/UiImage.hpp"
#include "menus/Credits.hpp"
#include "menus/Version.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {

constexpr int SORTING_ORDER = 260;  // over the options panel
constexpr float TEXT_WIDTH = 740;
constexpr float CREDITS_SIZE = 34;
constexpr Color INK{110, 96, 140, 255};
constexpr const char* ABOUT =
    "Scratch the card, guess what hides under it, and keep the points you did not scratch away. "
    "Play free games any time and the daily challenge once a day; your points count in the weekly "
    "challenge.";

// Enough height for a paragraph of the font at that width: the list stacks by these heights.
float paragraphHeight(std::string_view text, float size) {
  const auto perLine = static_cast<size_t>(TEXT_WIDTH / (size * 0.52f));
  size_t lines = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines += std::max<size_t>(1, (end - start + perLine - 1) / perLine);
    start = end + 1;
  }
  return static_cast<float>(lines) * size * 1.3f + 10;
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
  auto& dim = root.addComponent<UiImage>();
  dim.color = L::DIM;
  dim.raycastTarget = true;
  auto& screen = root.addComponent<InfoScreen>();

  L::panel(scene, root, "PanelShadow", {-470, -780 + 14, 940, 1560}, L::SHADOW, 60);
  GameObject& card = L::panel(scene, root, "Panel", {-470, -780, 940, 1560}, Color::white(), 60);
  L::label(scene, card, "Title", {-420, -740, 840, 120}, "About Peelora", 80, L::DEEP_PURPLE);
  Text& version = L::label(scene, card, "Version", {-420, -630, 840, 60}, "", 40, L::PURPLE);
  version.gameObject().addComponent<Version>();

  GameObject& listObject = L::object(scene, &card, "Credits", {-400, -550, 800, 1080});
  auto& list = listObject.addComponent<ScrollList>();
  list.spacing = 24;
  list.paddingTop = 10;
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
