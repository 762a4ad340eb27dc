/*
 * Places two dialogs in small scenes built by hand and drives them with frames, button presses and
 * the back key. The countdown dialog is given its times while hidden, starts ticking once it is
 * shown, and must cope with being closed and shown again. The leave-game dialog either hides
 * itself or changes to the main menu, so its tests read the dialog's active state and the name of
 * the active scene.
 */
#include "menus/DialogScreen.hpp"
#include "menus/DialogScreenBackButton.hpp"

#include "../rounds/SceneDriver.hpp"

namespace peelora {
namespace {

constexpr int64_t LAST_START = 1766448000;

// The position is relative to the parent, and the size gives press() an area to hit. The object is
// returned so that the caller can fetch its Button.
GameObject& buttonIn(GameObject& parent, const std::string& name, Vec3 position) {
  GameObject& object = parent.createChild(name);
  object.transform().setLocalPosition(position);
  object.transform().setSize({300, 120});
  object.addComponent<Button>();
  return object;
}

class CountdownDialog : public test::SceneDriver {
 protected:
  DialogScreen* dialog = nullptr;
  Button* ok = nullptr;

  void SetUp() override {
    SceneDriver::SetUp();
    // The builder runs when the scene is loaded and fills the fixture's pointers then, so they are
    // null until load("Menu") below.
    SceneManager::registerScene("Menu", [this](Scene& scene) {
      GameObject& object = scene.createObject("DialogScreen");
      object.transform().setLocalPosition({540, 960, 0});
      object.transform().setSize({900, 700});
      dialog = &object.addComponent<DialogScreen>();
      GameObject& info = object.createChild("AdditionalInfo");
      dialog->additionalInfo = &info.addComponent<Text>();
      dialog->additionalInfo->text = "Come back tomorrow";
      ok = buttonIn(object, "ButtonOk", {0, 200, 0}).getComponent<Button>();
      dialog->buttonOk = ok;
      // Hidden from the start, so that the dialog is first activated by show(), with its times
      // already in place.
      object.setActive(false);
    });
    load("Menu");
  }

  // The times go in before the activation, as the dialog begins its countdown when it becomes
  // active.
  void show(int64_t serverNow) {
    dialog->setCurrentDateTimeFromServer(serverNow);
    dialog->setlastDailyChallangeStart(LAST_START);
    dialog->gameObject().setActive(true);
  }
  std::string line() const { return dialog->additionalInfo->text; }
};

TEST_F(CountdownDialog, TicksOnceASecondFromTheServersTime) {
  show(LAST_START + 3600);
  step();
  EXPECT_EQ(line(), "Come back tomorrow");
  // Short of a full second the text set in the scene must still stand; the first tick replaces it.
  stepSeconds(0.9f);
  EXPECT_EQ(line(), "Come back tomorrow");
  // The ticking is set up through the dispatcher, a frame after the dialog first starts.
  stepSeconds(0.1f);
  step(2);
  EXPECT_EQ(line(), "New daily challenge starts in: \n22h 59m 59s");
  stepSeconds(1.0f);
  EXPECT_EQ(line(), "New daily challenge starts in: \n22h 59m 58s");
}

TEST_F(CountdownDialog, ReopeningContinuesFromTheNewTimesWithOneTickASecond) {
  show(LAST_START + 3600);
  stepSeconds(2.5f);
  press(*ok);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  show(LAST_START + 7200);
  stepSeconds(1.0f);
  EXPECT_EQ(line(), "New daily challenge starts in: \n21h 59m 59s");
  // Three seconds must take exactly three off, from 59s to 56s. If the ticking of the first
  // opening were still running beside the new one, the text would fall twice as fast.
  stepSeconds(3.0f);
  EXPECT_EQ(line(), "New daily challenge starts in: \n21h 59m 56s");
}

TEST_F(CountdownDialog, BackKeyClosesIt) {
  show(LAST_START);
  step();
  pressBackKey();
  EXPECT_FALSE(dialog->gameObject().activeSelf());
}

class LeaveGameDialog : public test::SceneDriver {
 protected:
  DialogScreenBackButton* leave = nullptr;
  GameObject* loading = nullptr;

  void SetUp() override {
    SceneDriver::SetUp();
    // A bare scene under the name the exit button leads to, so that the change of scene has a
    // target.
    SceneManager::registerScene("MainMenu", [](Scene& scene) { scene.createObject("Menu"); });
    SceneManager::registerScene("SinglePlayerScene", [this](Scene& scene) {
      loading = &scene.createObject("LoadingScreen");
      loading->setActive(false);
      GameObject& object = scene.createObject("DialogScreen");
      object.transform().setLocalPosition({540, 960, 0});
      object.transform().setSize({900, 700});
      leave = &object.addComponent<DialogScreenBackButton>();
      leave->dialogObject = &object;
      leave->loadingScreen = loading;
      leave->buttonExit = buttonIn(object, "ButtonExit", {-200, 200, 0}).getComponent<Button>();
      leave->buttonCancel = buttonIn(object, "ButtonCancel", {200, 200, 0}).getComponent<Button>();
      object.setActive(false);
    });
    load("SinglePlayerScene");
    // The dialog is shown after loading and given one frame, so each test begins with it open and
    // started.
    leave->gameObject().setActive(true);
    step();
  }
};

TEST_F(LeaveGameDialog, CancelOnlyHidesTheDialog) {
  press(*leave->buttonCancel);
  EXPECT_FALSE(leave->gameObject().activeSelf());
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
}

TEST_F(LeaveGameDialog, BackKeyOnlyHidesTheDialog) {
  pressBackKey();
  EXPECT_FALSE(leave->gameObject().activeSelf());
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
}

TEST_F(LeaveGameDialog, ExitGoesBackToTheMainMenu) {
  // The change of scene is complete once the press returns, so the name can be read without
  // another step.
  press(*leave->buttonExit);
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace peelora
