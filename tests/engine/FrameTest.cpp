/*
 * Tests what one engine frame does with input, drawing, resources, sound and random numbers. Most
 * tests place objects in a scene, let the driver run frames and then read a recording renderer or
 * player instead of a screen or speaker. The driver's input calls run a frame themselves, which
 * matters wherever events or draws are counted. Resource and audio tests swap in static loaders or
 * players and take them out again at the end.
 */
#include <memory>
#include <string>
#include <vector>

#include "WidgetFixture.hpp"
#include "engine/AudioPlayer.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Canvas.hpp"
#include "engine/Gui.hpp"
#include "engine/Input.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Random.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/Resources.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"

namespace peelora::test {
namespace {

// Writes down the GUI events it sees and draws a cover in the repaint.
class GuiProbe : public Component {
 public:
  // The two lists grow together, so one index gives an event and its position. The draw is
  // requested on every event, which lets the test show that only the repaint produces output.
  void onGui(Gui& gui) override {
    events.push_back(gui.eventType());
    positions.push_back(gui.mousePosition());
    gui.drawTexture({0, 0, gui.screenSize().x, gui.screenSize().y}, cover, ScaleMode::ScaleToFit);
  }
  std::vector<GuiEventType> events;
  std::vector<Vec2> positions;
  // 36 x 64 has the 9:16 shape of the test window, so scaling to fit fills it without bars.
  Image cover{36, 64};
};

using Frames = WidgetFixture;

TEST_F(Frames, GuiPassSeesPointerEventsThenOneRepaintAndDrawsOnlyInTheRepaint) {
  GuiProbe& probe = place("gui", {0, 0, 10, 10}).addComponent<GuiProbe>();
  RecordingRenderer renderer;
  driver.setRenderer(&renderer);
  // Half the design size, so the design point (1080, 1920) becomes the window pixel (540, 960).
  driver.setScreenSize({540, 960});
  driver.frame();  // start() runs first; onGui only once started
  probe.events.clear();
  probe.positions.clear();
  driver.press({1080, 1920});
  driver.dragTo({540, 960});
  driver.release();
  using E = GuiEventType;
  EXPECT_EQ(probe.events, (std::vector<E>{E::MouseDown, E::Repaint, E::MouseDrag, E::Repaint, E::MouseUp, E::Repaint}));
  EXPECT_EQ(probe.positions[0], (Vec2{540, 960})) << "GUI positions are window pixels";
  // Index 2 is the drag, since the repaint after the press takes index 1.
  EXPECT_EQ(probe.positions[2], (Vec2{270, 480}));
  int covers = 0;
  for (const auto& c : renderer.commands()) {
    if (c.kind == RecordingRenderer::Kind::ScreenImage) {
      ++covers;
      EXPECT_EQ(c.rect, (Rect{0, 0, 540, 960}));
    }
  }
  // The starting frame counts too: only the events were cleared, not the renderer, so it is 1 plus
  // press, drag and release.
  EXPECT_EQ(covers, 4) << "one per frame, in the repaint";
}

TEST_F(Frames, InputFlagsLastOneFrame) {
  driver.pressBack();
  EXPECT_TRUE(Input::backKeyDown());
  EXPECT_TRUE(Input::anyKeyDown());
  driver.frame();
  EXPECT_FALSE(Input::backKeyDown());
  EXPECT_FALSE(Input::anyKeyDown());
  driver.press({10, 10});
  EXPECT_TRUE(Input::anyKeyDown()) << "a touch counts as any key";
  EXPECT_TRUE(Input::pointerHeld());
  driver.frame();
  EXPECT_FALSE(Input::pointerDown());
  EXPECT_TRUE(Input::pointerHeld());
}

TEST_F(Frames, DrawOrderPutsCanvasesOverTheWorldAndRespectsSortingOrder) {
  // Created in the reverse of the expected order, with the world sprite last, so creation order
  // alone could not give the right result.
  GameObject& high = place("high", {0, 0, 100, 100});
  high.addComponent<Canvas>().sortingOrder = 10;
  place("highText", {0, 0, 100, 100}, &high).addComponent<Text>().text = "high";
  GameObject& low = place("low", {0, 0, 100, 100});
  low.addComponent<Canvas>();
  place("lowText", {0, 0, 100, 100}, &low).addComponent<Text>().text = "low";
  auto texture = std::make_shared<Image>(10, 10);
  place("world", {0, 0, 10, 10}).addComponent<SpriteRenderer>().sprite = Sprite::whole(texture);
  RecordingRenderer renderer;
  driver.setRenderer(&renderer);
  driver.frame();
  ASSERT_EQ(renderer.commands().size(), 3u);
  EXPECT_EQ(renderer.commands()[0].kind, RecordingRenderer::Kind::Sprite);
  EXPECT_EQ(renderer.texts(), (std::vector<std::string>{"low", "high"}));
}

TEST_F(Frames, SpriteRendererPutsThePivotOnThePosition) {
  auto texture = std::make_shared<Image>(550, 600);
  GameObject& o = scene().createObject("picture");
  o.transform().setPosition({540, 800, 0});
  SpriteRenderer& r = o.addComponent<SpriteRenderer>();
  r.sprite = Sprite::create(texture, {0, 0, 550, 600}, {0.5f, 0.5f}, 100.0f);
  // A centred pivot puts half the size on each side: 540 - 275 = 265 and 800 - 300 = 500. At 100
  // pixels per unit, one pixel covers one design unit.
  EXPECT_EQ(r.bounds(), (Rect{265, 500, 550, 600}));
  r.sprite = Sprite::create(texture, {0, 0, 550, 600}, {0.0f, 0.0f}, 50.0f);
  // y grows downwards, so a lower-left pivot at y = 800 with a height of 1200 puts the top edge at
  // -400.
  EXPECT_EQ(r.bounds(), (Rect{540, -400, 1100, 1200})) << "lower-left pivot; half the pixels per unit doubles the size";
}

TEST(LetterboxMath, FitsThePortraitCanvasAndMapsBothWays) {
  struct Row {
    Vec2 window;
    Rect viewport;
  };
  // The tighter side sets the scale. In 1920 x 1080 the height does: 1080 * 9 / 16 = 607.5 wide,
  // with bars left and right. In 1080 x 2400 the width does, leaving (2400 - 1920) / 2 = 240 above
  // and below.
  const Row rows[] = {
      {{1080, 1920}, {0, 0, 1080, 1920}},
      {{540, 960}, {0, 0, 540, 960}},
      {{1920, 1080}, {(1920 - 607.5f) / 2, 0, 607.5f, 1080}},
      {{1080, 2400}, {0, 240, 1080, 1920}},
  };
  for (const Row& r : rows) {
    const Letterbox box(r.window);
    EXPECT_EQ(box.viewport(), r.viewport);
    const Vec2 back = box.windowToDesign(box.designToWindow(Vec2{100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
  }
}

class FakeLoader : public ResourceLoader {
 public:
  std::shared_ptr<Image> loadImage(const std::string& path) override {
    ++loads;
    return path == "Icons/gold_medal" ? std::make_shared<Image>(64, 64) : nullptr;
  }
  std::shared_ptr<AudioClip> loadAudioClip(const std::string& path) override {
    return path == "Sounds/Click" ? std::make_shared<AudioClip>(path, 0.2f) : nullptr;
  }
  int loads = 0;
};

using ResourcePaths = EngineFixture;

TEST_F(ResourcePaths, LoadsOnceByPathAndReportsWhatIsMissing) {
  // The fixture's own set-up and tear-down do not call this, so the test clears the loader and
  // cache at both ends.
  Resources::reset();
  auto loader = std::make_shared<FakeLoader>();
  Resources::setLoader(loader);
  auto medal = Resources::loadSprite("Icons/gold_medal");
  ASSERT_NE(medal, nullptr);
  // The same pointer and a single load show that the second request is answered from the cache.
  EXPECT_EQ(Resources::loadSprite("Icons/gold_medal"), medal);
  EXPECT_EQ(loader->loads, 1);
  ASSERT_NE(Resources::loadAudioClip("Sounds/Click"), nullptr);
  EXPECT_EQ(Resources::loadAudioClip("Sounds/Nope"), nullptr);
  EXPECT_TRUE(Log::contains("Resource not found: sound \"Sounds/Nope\""));
  EXPECT_EQ(Resources::loadTemplate("InfoPanel"), nullptr);
  Resources::registerTemplate("InfoPanel", Template("InfoPanel", [](GameObject&) {}));
  ASSERT_NE(Resources::loadTemplate("InfoPanel"), nullptr);
  Resources::reset();
}

TEST_F(ResourcePaths, AudioSourcePlaysThroughTheInstalledPlayer) {
  auto player = std::make_shared<RecordingAudioPlayer>();
  Audio::setPlayer(player);
  AudioSource& source = SceneManager::activeScene().createObject("Audio").addComponent<AudioSource>();
  source.playOneShot(std::make_shared<AudioClip>("Sounds/Correct"));
  // Takes no AudioSource, yet reaches the same player as the call above, so both clips appear in
  // one list in call order.
  Audio::playClipAtPoint(std::make_shared<AudioClip>("Sounds/Click"), {0, 0, 0});
  Audio::setPaused(true);
  EXPECT_TRUE(Audio::isPaused());
  ASSERT_EQ(player->played().size(), 2u);
  EXPECT_EQ(player->played()[0].path, "Sounds/Correct");
  EXPECT_TRUE(player->played()[1].oneShot);
  Audio::setPlayer(nullptr);
}

TEST(RandomNumbers, StayInTheHalfOpenRangeAndCoverIt) {
  // A fixed seed keeps the counts the same from run to run.
  Random::setSeed(42);
  std::vector<int> counts(5, 0);
  for (int i = 0; i < 5000; ++i) {
    const int v = Random::range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    ++counts[static_cast<size_t>(v)];
  }
  for (int c : counts) {
    // 5000 draws over five values average 1000 each; 800 leaves room for chance but catches a
    // value that is rarely drawn.
    EXPECT_GT(c, 800);
  }
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(Random::range(3, 3), 3);
  EXPECT_EQ(Random::range(7, 2), 7);
}

}  // namespace
}  // namespace peelora::test
