/*
 * Renders real engine widgets through the SDL platform without a visible window and judges them by
 * counting pixels of exact colours. Each test registers a scene, loads it and applies the pending
 * load, so that its callback has built the widgets and filled the test's pointers. It then sets
 * their state and takes one frame to inspect. The engine's state is global, so the fixture resets
 * it around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Canvas.hpp"
#include "engine/Dropdown.hpp"
#include "engine/Engine.hpp"
#include "engine/InputField.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScrollList.hpp"
#include "engine/Slider.hpp"
#include "engine/Text.hpp"
#include "engine/Toggle.hpp"
#include "engine/UiImage.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "HeadlessPlatform.hpp"

namespace peelora {
namespace {

constexpr Color RED{255, 0, 0, 255};
constexpr Color BLUE{0, 0, 255, 255};
constexpr Color GREEN{0, 200, 0, 255};

// The transform takes a centre and a size, not a corner: {100, 100, 880, 120} becomes position
// (540, 160) and size 880 by 120.
GameObject& placed(Scene& scene, GameObject* parent, const char* name, Rect rect) {
  GameObject& object = scene.createObject(name, parent);
  object.transform().setLocalPosition({rect.centre().x, rect.centre().y, 0});
  object.transform().setSize({rect.width, rect.height});
  return object;
}

// The engine's widgets drawn by the SDL renderer at full design size (1 window pixel a design
// pixel). PEELORA_WIDGET_SHOT=path keeps the frame for a look.
class WidgetLookTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    std::string error;
    platform = test::headlessPlatform(1080, 1920, error);
    ASSERT_TRUE(platform) << error;
  }
  // gtest runs this even when SetUp failed and left platform null; reset() on an empty pointer
  // does nothing.
  void TearDown() override {
    Engine::reset();
    platform.reset();
  }
  // The pixels are read back before present(), because SDL doesn't keep the back buffer's contents
  // after presenting.
  std::shared_ptr<Image> frame() {
    platform->beginFrame();
    Engine::step(1.0f / 60.0f, platform->pollInput(), &platform->renderer());
    auto image = platform->renderer().readFrame();
    if (const char* path = std::getenv("PEELORA_WIDGET_SHOT")) platform->saveScreenshot(path);
    platform->present();
    return image;
  }
  // Only exact colour matches count, so blended edge pixels are left out and the tests ask for
  // less than the full area. The right and bottom edges are exclusive.
  static int count(const Image& image, Rect area, Color color) {
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.bottom()); ++y) {
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.right()); ++x) {
        n += image.getPixel(x, y) == color ? 1 : 0;
      }
    }
    return n;
  }

  std::unique_ptr<SdlPlatform> platform;
};

TEST_F(WidgetLookTest, FocusedInputFieldShowsItsTextAndACaret) {
  InputField* field = nullptr;
  SceneManager::registerScene("Look", [&](Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    field = &placed(scene, &canvas, "Name", {100, 100, 880, 120}).addComponent<InputField>();
    field->textColor = BLUE;
    field->fontSize = 60;
  });
  SceneManager::loadScene("Look");
  SceneManager::applyPendingLoad();
  field->setText("Peel");
  field->activate();
  field->setCaretPosition(2);
  const auto image = frame();
  // The caret is a solid bar of the text colour, taller than any glyph stroke is wide.
  int caretColumns = 0;
  // A column counts when at least 50 of its 120 pixels have the text colour; they need not be
  // adjacent.
  for (int x = 120; x < 960; ++x) {
    int run = 0;
    for (int y = 100; y < 220; ++y) run += image->getPixel(x, y) == BLUE ? 1 : 0;
    caretColumns += run >= 50 ? 1 : 0;
  }
  EXPECT_GE(caretColumns, 2);
  EXPECT_GT(count(*image, {124, 100, 300, 120}, BLUE), 400) << "the text";
}

TEST_F(WidgetLookTest, SliderToggleAndOpenDropdownDrawTheirParts) {
  Slider* slider = nullptr;
  Toggle* toggle = nullptr;
  Dropdown* dropdown = nullptr;
  SceneManager::registerScene("Look", [&](Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    slider = &placed(scene, &canvas, "Slider", {100, 300, 800, 40}).addComponent<Slider>();
    slider->fillColor = GREEN;
    slider->showHandle = false;
    toggle = &placed(scene, &canvas, "Toggle", {100, 500, 400, 100}).addComponent<Toggle>();
    toggle->checkColor = RED;
    dropdown = &placed(scene, &canvas, "Dropdown", {100, 700, 600, 100}).addComponent<Dropdown>();
    dropdown->addOptions({"Animals", "Flags", "Food"});
    dropdown->highlightColor = BLUE;
    // A list behind the drop-down's options: its rows are covered by the open list.
    GameObject& list = placed(scene, &canvas, "List", {100, 820, 600, 400});
    list.addComponent<ScrollList>();
    // Six rows of 100 give 600 pixels of content in a view 400 high. Unclipped, they would reach
    // from y = 820 to 1420, which the last check relies on.
    for (int i = 0; i < 6; ++i) {
      auto& row = placed(scene, &list, "Row", {0, 0, 600, 100}).addComponent<UiImage>();
      row.color = GREEN;
    }
  });
  SceneManager::loadScene("Look");
  SceneManager::applyPendingLoad();
  slider->setValue(0.25f);
  toggle->setIsOn(true);
  dropdown->show();
  const auto image = frame();
  // A value of 0.25 fills 200 of the 800 pixels, x = 100 to 300. The sample lies inside that and
  // holds 4500 pixels; the handle is hidden so that it can't cover them.
  EXPECT_GT(count(*image, {120, 305, 150, 30}, GREEN), 3000) << "the filled quarter";
  EXPECT_EQ(count(*image, {520, 305, 350, 30}, GREEN), 0) << "the empty rest";
  EXPECT_GT(count(*image, {130, 530, 40, 40}, RED), 1000) << "the check mark";
  // The closed drop-down ends at y = 800, so blue from there down can only come from its open
  // list.
  EXPECT_GT(count(*image, {100, 800, 600, 400}, BLUE), 1000) << "the open list over the rows";
  // The list's view ends at y = 1220; the sample starts 10 pixels lower.
  EXPECT_EQ(count(*image, {100, 1230, 600, 200}, GREEN), 0) << "rows below the list are clipped";
}

}  // namespace
}  // namespace peelora
