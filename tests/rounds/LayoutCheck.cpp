/*
 * Checks one frame of the game for layout faults: text or buttons that leave their box or the
 * screen, buttons that overlap, a notice that does not fit or covers a button, and large empty
 * bands. check() draws the active scene and the kept objects into a recording renderer, walks
 * their components in draw order, measures texts with real fonts and then sweeps the occupied
 * vertical ranges. Faults gather in one list across calls, with repeats dropped, while each call
 * returns just the ones it added.
 */
#include "LayoutCheck.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/NoticeOverlay.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/DrawOrder.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Text.hpp"
#include "engine/Transform.hpp"
#include "engine/UiImage.hpp"
#include "platform/sdl/AssetDirectory.hpp"

namespace peelora::test {

namespace {

constexpr Rect DESIGN{0, 0, 1080, 1920};
// Half a pixel of rounding either way is not a fault a person could see.
constexpr float SLACK = 1.0f;

// An inner edge may pass the outer one by up to SLACK: a right edge at 101 still counts as inside
// one at 100.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - SLACK && inner.y >= outer.y - SLACK && inner.right() <= outer.right() + SLACK &&
         inner.bottom() <= outer.bottom() + SLACK;
}

// Rects that touch or share no more than SLACK do not overlap: a right edge at 101 against a left
// edge at 100 passes.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.right() - SLACK && b.x < a.right() - SLACK && a.y < b.bottom() - SLACK && b.y < a.bottom() - SLACK;
}

std::string pathOf(const GameObject& object) {
  std::string path = object.name();
  for (Transform* p = object.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
  return path;
}

std::string show(const Rect& r) {
  std::ostringstream out;
  out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
  return out.str();
}

// The box a widget sits on: the nearest panel or button around it; none for a widget on the bare
// canvas, which only has to stay inside the design area.
const GameObject* boxAround(const GameObject& object) {
  for (Transform* p = object.transform().parent(); p; p = p->parent()) {
    const GameObject& candidate = p->gameObject();
    const auto* image = candidate.getComponent<UiImage>();
    // A disabled image draws no panel, so the walk goes on to the next ancestor, while a button
    // counts even without an image.
    if ((image && image->enabled()) || candidate.getComponent<Button>()) return &candidate;
  }
  return nullptr;
}

// Content of a scrolling list: it runs past the list's rect by design, and the list clips it.
bool insideScrollingContent(const GameObject& object) {
  for (Transform* p = object.transform().parent(); p; p = p->parent()) {
    for (const auto& component : p->gameObject().components()) {
      if (component->clipsChildren()) return true;
    }
  }
  return false;
}

// Buttons overlap only when a player could mistake one for the other: in one canvas layer.
const GameObject* layerOf(const GameObject& object) {
  const GameObject* layer = &object;
  // The walk does not stop at the first canvas; later finds replace it, so the outermost one wins.
  // Without any canvas the object is its own layer.
  for (const GameObject* o = &object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (o->getComponent<Canvas>()) layer = o;
  }
  return layer;
}

// Piece positions are relative to the box, hence the shift at the end. Without pieces the result
// is an empty rect at the box's corner, since the extreme starting values would otherwise produce
// a negative size.
Rect inkOf(const TextLayout& layout, const Rect& box) {
  if (layout.pieces().empty()) return {box.x, box.y, 0, 0};
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const auto& piece : layout.pieces()) {
    x0 = std::min(x0, piece.x);
    y0 = std::min(y0, piece.y);
    x1 = std::max(x1, piece.x + piece.width);
    y1 = std::max(y1, piece.y + piece.height);
  }
  return {box.x + x0, box.y + y0, x1 - x0, y1 - y0};
}

}  // namespace

LayoutCheck::LayoutCheck() {
  if (!TTF_WasInit()) TTF_Init();
  fonts_ = std::make_unique<FontLibrary>(AssetDirectory::fromEnvironment());
}

LayoutCheck::~LayoutCheck() {
  // Fonts have to be closed while SDL_ttf is still running, so the library goes before TTF_Quit.
  fonts_.reset();
  if (TTF_WasInit()) TTF_Quit();
}

TextLayout::Metrics LayoutCheck::measure(std::string_view text, float size, bool bold) {
  // Results are kept per text, size and weight, because the same labels come back each time a
  // screen is checked.
  const auto key = std::make_tuple(std::string(text), size, bold);
  if (auto found = measured_.find(key); found != measured_.end()) return found->second;
  TextLayout::Metrics m;
  // Font sizes are whole numbers here: 30.6 is measured as 31. When no font is found the default
  // metrics are stored as well.
  if (TTF_Font* font = fonts_->font("", static_cast<int>(std::lround(size)), bold).font) {
    // Ascent and height belong to the font, not the text, so an empty text still has a line height
    // and only its width is 0.
    m.ascent = static_cast<float>(TTF_FontAscent(font));
    m.height = static_cast<float>(TTF_FontHeight(font));
    int w = 0;
    if (!text.empty()) TTF_SizeUTF8(font, std::string(text).c_str(), &w, nullptr);
    m.width = static_cast<float>(w);
  }
  return measured_[key] = m;
}

TextLayout LayoutCheck::layout(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style) {
  const bool bold = style.fontStyle == FontStyle::Bold;
  const TextLayout::Measure measured = [&](std::string_view text, float size) { return measure(text, size, bold); };
  // As the renderer does: a one-line label that asks for it is cut with an ellipsis first.
  return TextLayout::layout(style.ellipsis && !style.wrap ? TextLayout::ellipsize(runs, box.width, measured) : runs,
                            box.width, box.height, style.alignment, style.wrap, -1, measured);
}

void LayoutCheck::report(const std::string& state, const std::string& what) {
  // Once per fault, not once per frame of an animation: the coordinates at the end may differ.
  const std::string fault = what.substr(0, what.find(':'));
  // The state is not part of the key: a fault met in one state is not reported again when a later
  // state shows it too.
  if (reported_[fault]) return;
  reported_[fault] = true;
  problems_.push_back(state + ": " + what);
}

std::vector<std::string> LayoutCheck::check(const std::string& state) {
  // Marks where this call's faults begin in the shared list, so that only those are returned.
  const size_t before = problems_.size();
  const std::vector<const Scene*> scenes{&SceneManager::activeScene(), &SceneManager::keptObjects()};
  // Commands of the frame before would otherwise count as content and could hide an empty band.
  renderer_.clear();
  DrawOrder::drawAll(scenes, renderer_);

  std::vector<std::pair<float, float>> filled;
  auto fill = [&](const Rect& r) {
    // Rects of at least 80 percent of the screen, 1,658,880 square pixels, are left out as
    // content; a full-screen background would otherwise cover every empty band.
    if (r.width <= 0 || r.height <= 0 || r.width * r.height >= 0.8f * DESIGN.width * DESIGN.height) return;
    filled.emplace_back(std::max(r.y, 0.0f), std::min(r.bottom(), DESIGN.height));
  };
  std::map<const GameObject*, std::vector<std::pair<const GameObject*, Rect>>> buttonsByLayer;
  const NoticeOverlay* notice = nullptr;

  for (Component* component : DrawOrder::of(scenes)) {
    const GameObject& object = component->gameObject();
    if (insideScrollingContent(object)) continue;
    const Rect rect = component->transform().worldRect();
    const GameObject* box = boxAround(object);
    if (auto* text = dynamic_cast<Text*>(component)) {
      if (text->text.empty() || text->color.a == 0) continue;
      // Noted before the checks, so a text with a fault is also on the list of texts seen.
      seenTexts_[text->text] = true;
      const Rect ink = inkOf(layout(text->drawnRuns(), rect, text->drawnStyle()), rect);
      fill(ink);
      const std::string name = "\"" + text->text + "\" (" + pathOf(object) + ")";
      if (!inside(ink, rect)) report(state, name + " does not fit its box: " + show(ink) + " in " + show(rect));
      if (!inside(ink, DESIGN)) report(state, name + " leaves the screen: " + show(ink));
      if (box && !inside(ink, box->transform().worldRect())) {
        report(state, name + " leaves " + pathOf(*box) + ": " + show(ink) + " in " + show(box->transform().worldRect()));
      }
    } else if (dynamic_cast<Button*>(component)) {
      const std::string name = "button " + pathOf(object);
      if (!inside(rect, DESIGN)) report(state, name + " leaves the screen: " + show(rect));
      if (box && !inside(rect, box->transform().worldRect())) report(state, name + " leaves " + pathOf(*box));
      buttonsByLayer[layerOf(object)].emplace_back(&object, rect);
    } else if (auto* overlay = dynamic_cast<const NoticeOverlay*>(component)) {
      if (overlay->visible()) notice = overlay;
    }
  }
  // Text commands are skipped because their rect is the whole text box, which may be mostly empty;
  // the ink measured above stands for them.
  for (const auto& command : renderer_.commands()) {
    if (command.kind != RecordingRenderer::Kind::Text) fill(command.rect);
  }

  for (const auto& [layer, buttons] : buttonsByLayer) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      // Starting at i + 1 compares each pair once and no button with itself.
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        if (overlaps(buttons[i].second, buttons[j].second)) {
          report(state, "buttons " + pathOf(*buttons[i].first) + " and " + pathOf(*buttons[j].first) + " overlap");
        }
      }
    }
  }

  if (notice) {
    const Rect pill = notice->box();
    // The notice is drawn last of all: its text is the frame's last text.
    const auto last = std::find_if(renderer_.commands().rbegin(), renderer_.commands().rend(),
                                   [](const auto& c) { return c.kind == RecordingRenderer::Kind::Text; });
    if (last != renderer_.commands().rend()) {
      seenTexts_[last->text] = true;
      const Rect ink = inkOf(layout(last->runs, last->rect, last->style), last->rect);
      // The text has to fit both its own box and the pill, and the pill has to fit the screen; one
      // failure among these is enough for a report.
      if (!inside(ink, last->rect) || !inside(ink, pill) || !inside(pill, DESIGN)) {
        report(state, "the notice \"" + last->text + "\" does not fit its pill: " + show(ink) + " in " + show(pill));
      }
    }
    // Buttons of all layers are compared here, because the notice lies above every one of them.
    for (const auto& [layer, buttons] : buttonsByLayer) {
      for (const auto& [button, rect] : buttons) {
        if (overlaps(pill, rect)) report(state, "the notice covers the button " + pathOf(*button));
      }
    }
  }

  // Sorted by top edge, the ranges need a single pass. With 0-800, 100-200 and 1300-1500, the
  // maximum keeps the reached depth at 800 after the second range, so the gap before the third is
  // 500.
  std::sort(filled.begin(), filled.end());
  float reached = 0;
  for (const auto& [top, bottom] : filled) {
    if (top - reached >= EMPTY_BAND) {
      report(state, "an empty band from y " + std::to_string(static_cast<int>(reached)) + " to " +
                        std::to_string(static_cast<int>(top)));
    }
    reached = std::max(reached, bottom);
  }
  // The loop looks only at the space above each range, so the space below the lowest one is
  // checked here. With no content at all, this is the full height.
  if (DESIGN.height - reached >= EMPTY_BAND) {
    report(state, "an empty band from y " + std::to_string(static_cast<int>(reached)) + " to the bottom");
  }
  return {problems_.begin() + static_cast<std::ptrdiff_t>(before), problems_.end()};
}

}  // namespace peelora::test
