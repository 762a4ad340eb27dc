/*
 * Drives taps through a small widget tree and counts how often the button's listener runs. Clicks
 * builds one canvas with a button and a label over it. CoveredButton repeats the same tap with
 * different things laid over or switched off, one row per arrangement. The last tests cover
 * drawing under a disabled canvas and listeners that change the event or the scene during their
 * own click.
 */
#include <string>
#include <vector>

#include "WidgetFixture.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora::test {
namespace {

// A button under test, and what may lie over it.
class Clicks : public WidgetFixture {
 protected:
  // The base set-up comes first because the objects below are placed through the fixture. The
  // button covers x 100 to 500 and y 100 to 300, so {300, 200} is its centre and {50, 50} misses
  // it. The label has the same rectangle and is the button's child, so a tap on the centre lands
  // on both.
  void SetUp() override {
    WidgetFixture::SetUp();
    GameObject& canvasObject = place("Canvas", {0, 0, 1080, 1920});
    canvas = &canvasObject.addComponent<Canvas>();
    GameObject& b = place("Button", {100, 100, 400, 200}, &canvasObject);
    b.addComponent<UiImage>();
    button = &b.addComponent<Button>();
    button->onClick.addListener([this] { ++clicks; });
    GameObject& label = place("Label", {100, 100, 400, 200}, &b);
    label.addComponent<Text>().text = "Press";
  }

  Canvas* canvas = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(Clicks, ATapOnTheButtonClicksItOnceEvenThroughItsLabel) {
  driver.tapAt({300, 200});
  EXPECT_EQ(clicks, 1);
  driver.tapAt({50, 50});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Clicks, PressingThenReleasingElsewhereIsNoClick) {
  // Only the release point lies off the button. A click therefore needs both press and release on
  // it, not just the press.
  driver.press({300, 200});
  driver.dragTo({900, 900});
  driver.release();
  EXPECT_EQ(clicks, 0);
}

struct Cover {
  // Forms the test's name suffix, so it must be unique within the suite and hold only letters,
  // digits and underscores.
  const char* name;
  // Receives the fixture as Clicks&, since CoveredButton is declared further down. The cases cast
  // it down, which is valid because the TEST_P body passes a CoveredButton.
  void (*arrange)(Clicks& f, GameObject& canvasObject);
  int expectedClicks;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const Cover& c, std::ostream* os) { *os << c.name; }

class CoveredButton : public Clicks, public ::testing::WithParamInterface<Cover> {
 public:
  // The default rectangle is as large as the canvas, so a cover lies over the tap point unless a
  // case passes a smaller one. It is public because the case lambdas call it from outside the
  // class.
  GameObject& cover(GameObject* parent, Rect rect = {0, 0, 1080, 1920}) { return place("Cover", rect, parent); }
};

TEST_P(CoveredButton, OnlyTheTopmostTakesTheClick) {
  GetParam().arrange(*this, *SceneManager::find("Canvas"));
  driver.tapAt({300, 200});
  EXPECT_EQ(clicks, GetParam().expectedClicks);
}

// Each row changes one thing, then the same tap at {300, 200} follows. The last two rows add no
// cover but switch off the canvas or the button itself, so the tap finds nothing to click.
INSTANTIATE_TEST_SUITE_P(
    Overlays, CoveredButton,
    ::testing::Values(
        Cover{"PanelInFrontEatsIt",
              [](Clicks& f, GameObject& c) { static_cast<CoveredButton&>(f).cover(&c).addComponent<UiImage>(); }, 0},
        Cover{"PanelBehindDoesNot",
              [](Clicks& f, GameObject& c) {
                // The panel starts exactly as in the first case, which expects no click. Detaching
                // it from the canvas is the one difference that lets the button win.
                GameObject& panel = static_cast<CoveredButton&>(f).cover(&c);
                panel.addComponent<UiImage>();
                panel.setParent(nullptr);  // a root before the canvas in no order: world layer, drawn first
              },
              1},
        Cover{"HiddenPanelLetsItThrough",
              [](Clicks& f, GameObject& c) {
                GameObject& panel = static_cast<CoveredButton&>(f).cover(&c);
                panel.addComponent<UiImage>();
                panel.setActive(false);
              },
              1},
        Cover{"LabelInFrontDoesNotBlock",
              [](Clicks& f, GameObject& c) { static_cast<CoveredButton&>(f).cover(&c).addComponent<Text>().text = "x"; },
              1},
        Cover{"PanelThatMissesThePoint",
              [](Clicks& f, GameObject& c) {
                // Covers only 600 to 700 on both axes, so the tap misses it although it is in
                // front.
                static_cast<CoveredButton&>(f).cover(&c, {600, 600, 100, 100}).addComponent<UiImage>();
              },
              1},
        Cover{"HigherCanvasInFrontEatsIt",
              [](Clicks& f, GameObject&) {
                // A second root with its own canvas. The canvas object has no image itself, so the
                // child panel is what takes the tap.
                GameObject& top = static_cast<CoveredButton&>(f).cover(nullptr);
                top.addComponent<Canvas>().sortingOrder = 5;
                static_cast<CoveredButton&>(f).cover(&top).addComponent<UiImage>();
              },
              0},
        Cover{"DisabledCanvasInFrontLetsItThrough",
              [](Clicks& f, GameObject&) {
                GameObject& top = static_cast<CoveredButton&>(f).cover(nullptr);
                top.addComponent<Canvas>().sortingOrder = 5;
                static_cast<CoveredButton&>(f).cover(&top).addComponent<UiImage>();
                // Everything else matches the case above, so the click gets through only because
                // the canvas is off.
                top.getComponent<Canvas>()->setEnabled(false);
              },
              1},
        Cover{"KeptOverlayInFrontEatsIt",
              [](Clicks& f, GameObject&) {
                // No sortingOrder is set, so this canvas ties with the button's own, and the kept
                // one is still expected to be on top.
                GameObject& top = static_cast<CoveredButton&>(f).cover(nullptr);
                top.addComponent<Canvas>();
                static_cast<CoveredButton&>(f).cover(&top).addComponent<UiImage>();
                top.dontDestroyOnLoad();
              },
              0},
        Cover{"OwnCanvasDisabled", [](Clicks&, GameObject& c) { c.getComponent<Canvas>()->setEnabled(false); }, 0},
        Cover{"NotInteractable", [](Clicks&, GameObject& c) { c.findChild("Button")->getComponent<Button>()->interactable = false; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clicks, ADisabledCanvasHidesEverythingUnderIt) {
  RecordingRenderer renderer;
  driver.setRenderer(&renderer);
  driver.frame();
  // Shows that the label is drawn while the canvas is on. Without this the empty list below would
  // prove nothing.
  EXPECT_TRUE(renderer.drewText("Press"));
  renderer.clear();
  canvas->setEnabled(false);
  driver.frame();
  EXPECT_TRUE(renderer.commands().empty());
}

TEST_F(Clicks, AListenerMayRemoveAllListenersAndAddItsReplacement) {
  int finishes = 0;
  // Removes the listener added in SetUp, which would otherwise count the first tap a second time.
  button->onClick.removeAllListeners();
  button->onClick.addListener([&] {
    ++clicks;
    // The listener drops itself while still running, and the next line still uses its captures.
    // The event must therefore keep a running listener alive until its call returns, and must not
    // run one added meanwhile.
    button->onClick.removeAllListeners();
    button->onClick.addListener([&] { ++finishes; });
  });
  driver.tap(*button);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(finishes, 0) << "the listener added during the click waits for the next one";
  driver.tap(*button);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(finishes, 1);
}

TEST_F(Clicks, AClickMayReplaceItsOwnSceneSafely) {
  SceneManager::registerScene("Next", [](Scene& s) { s.createObject("next"); });
  // The listener asks for a scene change that destroys the very button being clicked. The switch
  // waits for the end of the frame, so the click can finish on live objects.
  button->onClick.addListener([] { SceneManager::loadScene("Next"); });
  driver.tap(*button);
  EXPECT_EQ(SceneManager::activeSceneName(), "Next");
}

}  // namespace
}  // namespace peelora::test
