/*
 * Drives the administration screen by presses and typing while a real backend answers, then asks
 * for a free-play bundle as a newly created player. The steps build on each other: the loaded
 * catalogue makes the refusal of a bundled address possible, the accepted add makes the second add
 * a duplicate, and the bundle must contain what was added. Answers from the backend are awaited
 * with runUntil or a promise, while refusals are expected right after the press.
 */
#include "../leaderboard/RealBackendFixture.hpp"
#include "admin/ImageAdderDao.hpp"
#include "admin/ImageAdderScene.hpp"
#include "backend/FreePlayBackendDao.hpp"
#include "backend/UsersDao.hpp"
#include "engine/Dropdown.hpp"
#include "engine/InputField.hpp"
#include "engine/Text.hpp"
#include "engine/Toggle.hpp"
#include "platform/net/BackendAddress.hpp"
#include "platform/services/desktop/DesktopDependencyCheck.hpp"

namespace peelora {
namespace {

// The administration screen against the real backend: it sums up the bundled catalogue, adds a
// free-play picture, and the next free-play bundle of a player can hold it.
class AdminEndToEnd : public test::RealBackendFixture {
 protected:
  void SetUp() override {
    // The base comes first because it provides the backend, http and folder used below.
    RealBackendFixture::SetUp();
    SceneManager::registerScene(ImageAdderScene::NAME, ImageAdderScene::build);
    ImageAdderDao::setSecretKey(SECRET);
    DependencyCheck::setInstance(std::make_shared<DesktopDependencyCheck>(
        http, std::make_shared<BackendAddress>(backend->localUrl()), folder.string()));
  }
  void TearDown() override {
    // The key is set through a static call and would otherwise stay in place after this test.
    ImageAdderDao::setSecretKey("");
    RealBackendFixture::TearDown();
  }

  void typeInto(const std::string& path, const std::string& text) {
    pressAt(object(path)->transform().worldRect().centre());
    InputState typing;
    typing.typedText = text;
    step(1, typing);
  }
  void tap(const std::string& path) { pressAt(object(path)->transform().worldRect().centre()); }
  static std::string textOf(const std::string& path) { return object(path)->getComponent<Text>()->text; }
};

TEST_F(AdminEndToEnd, AnAddedFreePlayPictureCanComeInTheNextBundle) {
  load(ImageAdderScene::NAME);
  const std::string summary = std::string(ImageAdderScene::SUMMARY_HEADING) +
                              "\nAnimals: 4\nPlaces: 2\n\nFree to play pictures: 4\nDaily Challenge pictures: 2\n\nTotal: 6";
  // Waits for the catalogue, which the next check needs. Both splits count the same six pictures:
  // 4 + 2 by category and 4 + 2 by use.
  ASSERT_TRUE(runUntil([&] { return textOf("Canvas/AmountsInCategories") == summary; }));

  // A bundled picture's address is refused before any download.
  const std::string bundled = backend->localUrl() + "/pictures/images/p0.png";
  typeInto("Canvas/ImageUrl", bundled);
  press(*object("Canvas/LoadButton")->getComponent<Button>());
  EXPECT_EQ(textOf("Canvas/Message"), "Image already exist in DB");

  const std::string url = "https://pictures.example/animals/capybara.png";
  // Emptied first, so that the field ends up with the new address alone.
  object("Canvas/ImageUrl")->getComponent<InputField>()->setText("");
  typeInto("Canvas/ImageUrl", url);
  for (int i = 1; i <= 4; ++i) typeInto("Canvas/Answer" + std::to_string(i), i == 1 ? "Capybara" : "Other " + std::to_string(i));
  tap("Canvas/Answer1/Correct");
  tap("Canvas/IsFreeToPlay");
  Dropdown& category = *object("Canvas/CategoryDropdown")->getComponent<Dropdown>();
  tap("Canvas/CategoryDropdown");
  pressAt(category.itemRect(1).centre());
  // Stops here if item 1 is another category, before a picture is added under it.
  ASSERT_EQ(category.captionText(), "Animals");
  press(*object("Canvas/AddButton")->getComponent<Button>());
  ASSERT_TRUE(runUntil([&] { return shown("Canvas/Message"); }));
  EXPECT_EQ(textOf("Canvas/Message"), "Image have been successfully added");

  // The inputs still hold the added picture, so the same press now has to be refused without
  // waiting for the backend.
  press(*object("Canvas/AddButton")->getComponent<Button>());
  EXPECT_EQ(textOf("Canvas/Message"), "Cannot add same image to DB!!!");

  // A player's free-play bundle holds every free-play picture of so small a catalogue.
  const std::string player = randomUuid();
  std::promise<std::string> created;
  // The failure callback fulfils the promise too, so a refused call shows its description in the
  // assertion instead of leaving await without a value.
  UsersDao::createUserWithUsername(
      player, "Capybara_fan", [&](std::shared_ptr<const CreateUserResponse> r) { created.set_value(r->status.value_or("")); },
      [&](const FunctionsFailure& f) { created.set_value(f.description); });
  ASSERT_EQ(await(created.get_future()), "CREATED");
  // The bundle call takes no user, so the device gets the new player's id beforehand.
  device->setDeviceId(player);
  std::promise<PictureList> bundle;
  // A failed call yields an empty list, which the search below reports as a missing picture.
  FreePlayBackendDao::getNextPicuturesBundle([&](PictureList pictures) { bundle.set_value(std::move(pictures)); },
                                             [&](const FunctionsFailure&) { bundle.set_value({}); });
  const PictureList pictures = await(bundle.get_future());
  const auto added = std::find_if(pictures.begin(), pictures.end(), [&](const PicturePtr& p) { return p->url == url; });
  ASSERT_NE(added, pictures.end());
  EXPECT_EQ((*added)->category, "Animals");
  EXPECT_EQ((*added)->option1->name, "Capybara");
  EXPECT_TRUE((*added)->option1->correct);
}

}  // namespace
}  // namespace peelora
