/*
 * Prepares the administration screen so that tests can act on it as a user would and decide when
 * the backend answers. SetUp registers the scene and scripts both backend calls; a test may
 * replace a reply or the dependency status, but has to do so before openScreen, which loads the
 * scene and answers the catalogue call. Later calls stay pending until the test completes them and
 * steps the engine.
 */
#pragma once

#include <memory>
#include <string>

#include "../rounds/RoundsFixture.hpp"
#include "admin/ImageAdderDao.hpp"
#include "admin/ImageAdderScene.hpp"
#include "admin/ImageAdderSceneManager.hpp"
#include "platform/services/memory/MemoryDependencyCheck.hpp"

namespace peelora::test {

// The administration screen on the headless engine, with a scripted backend whose catalogue
// holds `catalogue` and a dependency check that passes unless a test says otherwise.
class AdminFixture : public RoundsFixture {
 protected:
  static constexpr const char* SECRET = "0f8e3f52-3b7a-4c1e-9d2a-6b5e4f3a2c1d-7c6b5a49-3827-4615-a4b3-c2d1e0f9a8b7";
  static constexpr const char* KNOWN_URL = "https://pictures.test/animals/Fox.png";

  void SetUp() override {
    RoundsFixture::SetUp();
    SceneManager::registerScene(ImageAdderScene::NAME, ImageAdderScene::build);
    dependencies = std::make_shared<MemoryDependencyCheck>();
    DependencyCheck::setInstance(dependencies);
    ImageAdderDao::setSecretKey(SECRET);
    // Two Animals and one Flags, two free-play and one not, give the summary its 2, 1 and total of
    // 3; Animals comes first, which fixes the order of the categories.
    catalogue = nlohmann::json::array({entry("Animals", KNOWN_URL, true), entry("Flags", "https://pictures.test/pl.png", false),
                                       entry("Animals", "https://pictures.test/owl.png", true)});
    functions->reply("getAllPictures", catalogue);
    functions->reply("addPicture", {{"status", "ADDED"}, {"id", 99}});
  }

  void TearDown() override {
    ImageAdderDao::setSecretKey("");
    RoundsFixture::TearDown();
  }

  // Answer 1 is the correct one, and the version is -1 unless a test overwrites it.
  static nlohmann::json entry(const std::string& category, const std::string& url, bool freePlay) {
    nlohmann::json p = {{"category", category}, {"url", url},           {"shouldBeScaled", false},
                        {"allowedFreePlay", freePlay}, {"challengeVersion", -1}};
    for (int i = 1; i <= 4; ++i) p["option" + std::to_string(i)] = {{"name", "Answer " + std::to_string(i)}, {"correct", i == 1}};
    return p;
  }

  // Opens the screen and lets the backend answer the catalogue call.
  void openScreen() {
    load(ImageAdderScene::NAME);
    // Each pass answers what is pending and then steps, so a call that starts during one step is
    // answered in the next pass.
    for (int i = 0; i < 3; ++i) {
      functions->completePending();
      step();
    }
  }

  // Dereferenced without a check, so the screen has to be loaded first.
  static ImageAdderSceneManager& controller() {
    return *SceneManager::activeScene().findObjectOfType<ImageAdderSceneManager>(true);
  }

  // Presses the field and types into it, as a player would.
  void typeInto(const std::string& path, const std::string& text) {
    pressAt(object(path)->transform().worldRect().centre());
    InputState typing;
    typing.typedText = text;
    // The text goes in a frame of its own, after the press has selected the field.
    step(1, typing);
  }
  void tick(const std::string& path) { pressAt(object(path)->transform().worldRect().centre()); }
  void chooseCategory(int index) {
    Dropdown& dropdown = *object("Canvas/CategoryDropdown")->getComponent<Dropdown>();
    pressAt(dropdown.transform().worldRect().centre());
    // The item's rect is asked for after the first press has opened the list.
    pressAt(dropdown.itemRect(static_cast<size_t>(index)).centre());
  }
  // Fills the texts alone; a test that wants a valid picture still ticks a correct box and chooses
  // a category.
  void fillAnswers() {
    for (int i = 1; i <= 4; ++i) typeInto("Canvas/Answer" + std::to_string(i), "Choice " + std::to_string(i));
  }
  // Presses without answering: an accepted add waits for completePending and a step.
  void pressAdd() { press(button("Canvas/AddButton")); }
  void pressLoad() { press(button("Canvas/LoadButton")); }

  static std::string messageText() { return text("Canvas/Message").text; }
  static bool messageShown() { return shown("Canvas/Message"); }
  static Color messageColor() { return text("Canvas/Message").color; }

  std::shared_ptr<MemoryDependencyCheck> dependencies;
  nlohmann::json catalogue;
};

}  // namespace peelora::test
