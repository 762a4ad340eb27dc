/*
 * Drives sliders, toggles, input fields, dropdowns and scroll lists the way a player would and
 * checks what they report. A test places objects by their rect, with y growing downwards, adds a
 * widget, then presses, drags or types through the driver and compares the widget's state or what
 * its listeners heard. The last tests look at drawing instead: which rows of a scroll list are
 * drawn, and in which groups. Rows get their stacked positions from the list, so their own rects
 * only give their size.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "WidgetFixture.hpp"
#include "engine/Button.hpp"
#include "engine/DrawOrder.hpp"
#include "engine/Dropdown.hpp"
#include "engine/InputField.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/ScrollList.hpp"
#include "engine/Slider.hpp"
#include "engine/Toggle.hpp"
#include "engine/UiImage.hpp"

namespace peelora::test {
namespace {

using Widgets = WidgetFixture;

TEST_F(Widgets, SliderClampsEveryValueIntoItsRange) {
  struct Row {
    float min, max, set, expected;
  };
  const Row rows[] = {
      {0, 1, 0.25f, 0.25f}, {0, 1, -0.5f, 0.0f}, {0, 1, 1.5f, 1.0f},
      {0, 1, std::numeric_limits<float>::infinity(), 1.0f}, {0, 100, 250, 100}, {10, 20, 5, 10},
  };
  for (const Row& r : rows) {
    Slider& s = place("s", {0, 0, 100, 10}).addComponent<Slider>();
    s.minValue = r.min;
    s.maxValue = r.max;
    s.setValue(r.set);
    EXPECT_FLOAT_EQ(s.value(), r.expected) << r.set << " in " << r.min << ".." << r.max;
    s.setValueWithoutNotify(r.set);
    EXPECT_FLOAT_EQ(s.value(), r.expected);
  }
}

TEST_F(Widgets, SliderIgnoresNanAndNotifiesOnlyChanges) {
  Slider& s = place("s", {0, 0, 100, 10}).addComponent<Slider>();
  std::vector<float> seen;
  s.onValueChanged.addListener([&](float v) { seen.push_back(v); });
  s.setValue(0.5f);
  s.setValue(0.5f);
  // NaN compares false with everything, so a plain min/max clamp could let it through.
  s.setValue(std::nanf(""));
  s.setValue(2.0f);
  // The repeated 0.5 and the NaN are silent, and 2.0 is heard as the clamped 1.0.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(Widgets, DraggingAlongTheSliderSetsTheValue) {
  Slider& s = place("s", {100, 100, 800, 50}).addComponent<Slider>();
  driver.press({300, 125});
  // The slider spans x from 100 to 900: (300 - 100) / 800 = 0.25, set by the press alone.
  EXPECT_FLOAT_EQ(s.value(), 0.25f);
  driver.dragTo({2000, 125});
  EXPECT_FLOAT_EQ(s.value(), 1.0f);
  driver.release();
}

TEST_F(Widgets, ToggleFlipsOnClickUnlessNotInteractable) {
  Toggle& t = place("t", {0, 0, 300, 80}).addComponent<Toggle>();
  std::vector<bool> seen;
  t.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
  driver.tap(t);
  driver.tap(t);
  t.interactable = false;
  driver.tap(t);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Widgets, InputFieldTakesTypingBackspaceAndPasteAtTheCaret) {
  InputField& field = place("f", {100, 100, 800, 100}).addComponent<InputField>();
  std::vector<std::string> edits;
  field.onEndEdit.addListener([&](const std::string& t) { edits.push_back(t); });
  driver.type("ignored");
  EXPECT_EQ(field.text(), "") << "typing goes nowhere without focus";
  driver.tap(field);
  EXPECT_TRUE(field.isFocused());
  driver.type("Jos\xC3\xA9");  // José
  driver.backspace();
  EXPECT_EQ(field.text(), "Jos") << "backspace removes a whole character";
  // The caret is a byte offset: 1 lies between J and os, so the paste gives J + ohn + os.
  field.setCaretPosition(1);
  driver.paste("oh\nn");
  EXPECT_EQ(field.text(), "Johnos") << "pasted at the caret, the line break dropped";
  driver.submit();
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(edits, std::vector<std::string>{"Johnos"});
}

TEST_F(Widgets, InputFieldLimitAndLosingFocusToAPressElsewhere) {
  InputField& field = place("f", {100, 100, 800, 100}).addComponent<InputField>();
  field.characterLimit = 3;
  std::vector<std::string> edits;
  field.onEndEdit.addListener([&](const std::string& t) { edits.push_back(t); });
  driver.tap(field);
  // The limit counts characters, not bytes: two é and an x are five bytes, and y and z are
  // dropped.
  driver.type("\xC3\xA9\xC3\xA9xyz");
  EXPECT_EQ(field.text(), "\xC3\xA9\xC3\xA9x");
  driver.tapAt({500, 1500});
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(edits.size(), 1u);
}

TEST_F(Widgets, InputFieldCaretMovesByWholeCharactersAndEnterSubmits) {
  InputField& field = place("f", {100, 100, 800, 100}).addComponent<InputField>();
  std::vector<std::string> submitted;
  field.onSubmit.addListener([&](const std::string& t) { submitted.push_back(t); });
  driver.tap(field);
  // Characters of one, three and four bytes: the caret may stand at 0, 1, 4 or 8.
  driver.type("a\xE5\xB0\x8F\xF0\x9F\x98\x80");  // a, 小, an emoji
  field.moveCaret(-1);
  EXPECT_EQ(field.caretPosition(), 4u) << "one step left crosses the four bytes of the emoji";
  // More steps than characters stop at the start, as moveCaret(9) below stops at the end.
  field.moveCaret(-5);
  EXPECT_EQ(field.caretPosition(), 0u);
  field.moveCaret(2);
  EXPECT_EQ(field.caretPosition(), 4u);
  driver.backspace();
  EXPECT_EQ(field.text(), "a\xF0\x9F\x98\x80");
  field.moveCaret(9);
  EXPECT_EQ(field.caretPosition(), field.text().size());
  driver.submit();
  EXPECT_EQ(submitted, std::vector<std::string>{"a\xF0\x9F\x98\x80"});
  driver.submit();
  EXPECT_EQ(submitted.size(), 1u) << "a field without focus submits nothing";
}

TEST_F(Widgets, DropdownOpensSelectsAndClosesOnAPressOutside) {
  Dropdown& d = place("d", {100, 100, 600, 100}).addComponent<Dropdown>();
  d.addOptions({"Animals", "Food", "Flags"});
  // Starts where the closed dropdown ends, at y 200, so the open list covers part of it.
  GameObject& behind = place("behind", {100, 200, 600, 300});
  behind.addComponent<UiImage>();
  int behindClicks = 0;
  behind.addComponent<Button>().onClick.addListener([&] { ++behindClicks; });
  std::vector<int> seen;
  d.onValueChanged.addListener([&](int v) { seen.push_back(v); });

  driver.tap(d);
  ASSERT_TRUE(d.isExpanded());
  driver.tapAt(d.itemRect(2).centre());
  EXPECT_FALSE(d.isExpanded());
  EXPECT_EQ(d.value(), 2);
  EXPECT_EQ(d.captionText(), "Flags");
  EXPECT_EQ(behindClicks, 0) << "the open list sits over the button behind it";

  driver.tap(d);
  driver.tapAt({1000, 1800});
  EXPECT_FALSE(d.isExpanded());
  EXPECT_EQ(d.value(), 2);
  EXPECT_EQ(seen, std::vector<int>{2});
  // With the list closed the same button takes the press, so the zero clicks above came from the
  // list covering it.
  driver.tapAt({400, 400});
  EXPECT_EQ(behindClicks, 1);
}

TEST_F(Widgets, DropdownValueStaysInsideItsOptions) {
  Dropdown& d = place("d", {0, 0, 600, 100}).addComponent<Dropdown>();
  EXPECT_EQ(d.value(), -1);
  d.addOptions({"a", "b"});
  // Out-of-range indexes go to the nearest option: 7 to the last, 1, and -3 to the first, 0.
  d.setValue(7);
  EXPECT_EQ(d.value(), 1);
  d.setValue(-3);
  EXPECT_EQ(d.value(), 0);
}

TEST_F(Widgets, ScrollListStacksItsRowsAndADragOverARowScrollsInsteadOfClicking) {
  GameObject& listObject = place("list", {0, 0, 1000, 500});
  ScrollList& list = listObject.addComponent<ScrollList>();
  list.spacing = 0;
  int clicks = 0;
  for (int i = 0; i < 10; ++i) {
    // Every row is placed at the same spot; the list moves row i to 100 * i, which puts its centre
    // at 100 * i + 50.
    GameObject& row = place("row" + std::to_string(i), {0, 0, 1000, 100}, &listObject);
    row.addComponent<UiImage>();
    row.addComponent<Button>().onClick.addListener([&] { ++clicks; });
  }
  driver.frame();
  EXPECT_FLOAT_EQ(listObject.findChild("row0")->transform().position().y, 50.0f);
  EXPECT_FLOAT_EQ(listObject.findChild("row3")->transform().position().y, 350.0f);
  // Ten rows of 100 less the visible 500.
  EXPECT_FLOAT_EQ(list.maxScrollOffset(), 500.0f);

  driver.press({500, 400});
  driver.dragTo({500, 300});
  driver.dragTo({500, 100});
  EXPECT_FLOAT_EQ(list.scrollOffset(), 300.0f);
  EXPECT_FLOAT_EQ(listObject.findChild("row3")->transform().position().y, 50.0f);
  // The rows moved with the finger, so it is still over the content point it pressed, 100 + 300 =
  // 400. The click is held back by the drag, not by a change of row.
  driver.release();
  EXPECT_EQ(clicks, 0);

  driver.tapAt({500, 20});
  EXPECT_EQ(clicks, 1);
  list.setScrollOffset(10000);
  EXPECT_FLOAT_EQ(list.scrollOffset(), 500.0f);
}

TEST_F(Widgets, RowsScrolledOutOfTheListCannotBeClicked) {
  GameObject& listObject = place("list", {0, 500, 1000, 200});
  listObject.addComponent<ScrollList>().spacing = 0;
  int clicks = 0;
  for (int i = 0; i < 4; ++i) {
    GameObject& row = place("row", {0, 0, 1000, 100}, &listObject);
    row.addComponent<UiImage>();
    row.addComponent<Button>().onClick.addListener([&] { ++clicks; });
  }
  driver.frame();
  driver.tapAt({500, 750});  // where the third row lies, below the list's rect
  EXPECT_EQ(clicks, 0);
  // The second row spans y 600 to 700, inside the list, so it still takes clicks.
  driver.tapAt({500, 650});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace peelora::test

namespace peelora::test {
namespace {

TEST_F(Widgets, RowsOfAScrollListThatLieOutsideItAreNotDrawn) {
  GameObject& listObject = place("list", {0, 0, 1000, 300});
  listObject.addComponent<ScrollList>().spacing = 0;
  std::vector<UiImage*> images;
  for (int i = 0; i < 10; ++i) images.push_back(&place("row", {0, 0, 1000, 100}, &listObject).addComponent<UiImage>());
  driver.frame();
  const auto drawn = DrawOrder::of({&scene()});
  auto isDrawn = [&](UiImage* image) { return std::find(drawn.begin(), drawn.end(), image) != drawn.end(); };
  // Row 3 begins exactly at the list's lower edge, 300; touching the edge does not count as
  // inside.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(isDrawn(images[i]), i < 3) << i;
  // Row i now starts at 100 * i - 250: row 2 shows its lower half and row 5 its upper half. No
  // frame runs before the next look at the draw order, so the new offset has to count at once.
  listObject.getComponent<ScrollList>()->setScrollOffset(250);
  const auto scrolled = DrawOrder::of({&scene()});
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(std::find(scrolled.begin(), scrolled.end(), images[i]) != scrolled.end(), i >= 2 && i <= 5) << i;
  }
}

}  // namespace
}  // namespace peelora::test

namespace peelora::test {
namespace {

// Writes down the groups of a frame and what is drawn in them.
class GroupLog : public RecordingRenderer {
 public:
  void beginGroup(Vec2 origin) override {
    // Cut to whole numbers to keep the entries easy to compare; the rows of the test lie on whole
    // coordinates.
    log.push_back("group " + std::to_string(static_cast<int>(origin.x)) + "," + std::to_string(static_cast<int>(origin.y)));
  }
  void endGroup() override { log.push_back("end"); }
  void fillRect(const Rect& rect, Color color, float rotation) override {
    log.push_back("fill");
    RecordingRenderer::fillRect(rect, color, rotation);
  }
  void pushClip(const Rect& rect) override {
    log.push_back("clip");
    RecordingRenderer::pushClip(rect);
  }
  void popClip() override {
    log.push_back("unclip");
    RecordingRenderer::popClip();
  }

  std::vector<std::string> log;
};

TEST_F(Widgets, EachRowOfAScrollListIsDrawnAsOneGroupPlacedByItsTopLeftCorner) {
  GameObject& listObject = place("list", {40, 0, 1000, 300});
  listObject.addComponent<ScrollList>().spacing = 0;
  for (int i = 0; i < 10; ++i) {
    GameObject& row = place("row", {0, 0, 1000, 100}, &listObject);
    row.addComponent<UiImage>();
    // Everything under a row belongs to its group.
    place("badge", {0, 0, 50, 50}, &row).addComponent<UiImage>();
  }
  listObject.getComponent<ScrollList>()->setScrollOffset(250);
  GroupLog renderer;
  scene().draw(renderer);
  // One clip holds the whole list. Rows 2 to 5 lie at least partly inside it, at x 40 and y 100 *
  // i - 250; the first origin, -50, is above the clip. The two fills are the row's own image and
  // its badge.
  const std::vector<std::string> expected{
      "clip",                                    //
      "group 40,-50",  "fill", "fill", "end",    //
      "group 40,50",   "fill", "fill", "end",    //
      "group 40,150",  "fill", "fill", "end",    //
      "group 40,250",  "fill", "fill", "end",    //
      "unclip"};
  EXPECT_EQ(renderer.log, expected);
}

}  // namespace
}  // namespace peelora::test
