/*
 * Stacks two dimmed full-screen layers and checks that a frame draws one dim only, the topmost
 * that is showing. Each case leaves the upper layer on or turns it off by one of two routes, its
 * canvas or its object, and the lower dim must then take over. A recording renderer supplies the
 * evidence as draw commands.
 */
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.hpp"
#include "core/ScreenDim.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {
namespace {

// The alphas differ, 100 against 190, so alpha alone tells which of the two dims was drawn.
constexpr Color LOWER{0, 0, 0, 100};
constexpr Color UPPER{20, 8, 48, 190};

struct StackCase {
  const char* name;
  bool upperActive;
  bool upperCanvasOn;
  std::vector<uint8_t> drawnAlphas;  // of the dims drawn, in drawing order
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class ScreenDimStack : public test::SceneFixture, public ::testing::WithParamInterface<StackCase> {
 protected:
  // A full-screen overlay layer of its own, dimmed.
  static GameObject& overlay(Scene& scene, const char* name, int order, Color color) {
    GameObject& root = scene.createObject(name);
    root.transform().setLocalPosition({540, 960, 0});
    root.transform().setSize({1080, 1920});
    root.addComponent<Canvas>().sortingOrder = order;
    root.addComponent<ScreenDim>().color = color;
    return root;
  }
};

TEST_P(ScreenDimStack, OnlyTheTopmostDimOnTheScreenDarkensTheScene) {
  const StackCase& c = GetParam();
  addScene("Stacked", [&c](Scene& scene) {
    overlay(scene, "Loading", 100, LOWER);
    GameObject& upper = overlay(scene, "Dialog", 1000, UPPER);
    upper.getComponent<Canvas>()->setEnabled(c.upperCanvasOn);
    upper.setActive(c.upperActive);
  });
  RecordingRenderer renderer;
  driver.setRenderer(&renderer);
  driver.loadScene("Stacked");
  // Drops whatever the load drew, leaving the commands of one frame.
  renderer.clear();
  driver.frame();
  std::vector<uint8_t> drawn;
  // Takes in every command, not just dims, so an extra draw of another kind would also fail the
  // comparison.
  for (const auto& command : renderer.commands()) drawn.push_back(command.color.a);
  EXPECT_EQ(drawn, c.drawnAlphas);
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, ScreenDimStack,
    ::testing::Values(StackCase{"TheUpperOverTheLower", true, true, {UPPER.a}},
                      StackCase{"TheUpperLayerSwitchedOff", true, false, {LOWER.a}},
                      StackCase{"TheUpperObjectHidden", false, true, {LOWER.a}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peelora
