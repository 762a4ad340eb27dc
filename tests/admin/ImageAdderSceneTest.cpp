/*
 * Works the administration screen through its fields, boxes and buttons and checks the alert, the
 * log and the calls that reach the scripted backend. The tests share one flow: script the backend,
 * open the screen, fill the inputs, press Add or Load, then answer or step. Much depends on the
 * list of known addresses, which the catalogue fills and a successful add extends, since both
 * buttons refuse an address found in it. Refusals show at once, while results need the pending
 * call or download to finish first.
 */
#include "AdminFixture.hpp"
#include "core/RecordSerializer.hpp"

namespace peelora {
namespace {

constexpr Color RED{255, 0, 0, 255};
constexpr Color GREEN{0, 255, 0, 255};

class ImageAdder : public test::AdminFixture {};

TEST_F(ImageAdder, SumsUpTheCatalogueByCategoryInTheOrderFirstSeen) {
  openScreen();
  EXPECT_EQ(text("Canvas/AmountsInCategories").text,
            std::string(ImageAdderScene::SUMMARY_HEADING) +
                "\nAnimals: 2\nFlags: 1\n\nFree to play pictures: 2\nDaily Challenge pictures: 1\n\nTotal: 3");
  for (const char* line : {"All Nimbora dependencies has been founded", "Getting all pictures...", "Loaded 3 pictures"}) {
    EXPECT_EQ(countLines(line), 1) << line;
  }
  const auto calls = functions->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "getAllPictures");
  EXPECT_EQ((*calls[0].data)["secret"], SECRET);
  EXPECT_FALSE(messageShown());
  // The secret travels with the call, but must not turn up in any log line.
  for (const auto& line : Log::captured()) EXPECT_EQ(line.find(SECRET), std::string::npos) << line;
}

TEST_F(ImageAdder, AFailedDependencyCheckLoadsNothingSoEveryAddressCountsAsNew) {
  // Set before the screen opens, because loading the scene runs the check.
  dependencies->setStatus(DependencyStatus::UnavailableBackend);
  openScreen();
  EXPECT_EQ(countLines("Could not resolve all Nimbora dependencies: UnavailableBackend"), 1);
  EXPECT_EQ(functions->callCount("getAllPictures"), 0u);
  EXPECT_EQ(text("Canvas/AmountsInCategories").text, ImageAdderScene::SUMMARY_HEADING);
  // The scripted catalogue does hold this address; it is not found because the catalogue was never
  // asked for.
  EXPECT_FALSE(controller().containsSameUrlInDB(KNOWN_URL));
}

TEST_F(ImageAdder, AFailedCatalogueCallIsLoggedAndTheScreenShowsNothing) {
  // Replaces the reply scripted in SetUp, so it has to come before openScreen.
  functions->fail("getAllPictures", {"PERMISSION_DENIED", "wrong secret", "PERMISSION_DENIED: wrong secret"});
  openScreen();
  EXPECT_EQ(countLines("Cos jeblo"), 1);
  EXPECT_TRUE(Log::contains("PERMISSION_DENIED: wrong secret"));
  EXPECT_EQ(text("Canvas/AmountsInCategories").text, ImageAdderScene::SUMMARY_HEADING);
  EXPECT_FALSE(messageShown());
}

TEST_F(ImageAdder, AddChecksRunInTheirOrder) {
  struct Case {
    const char* label;
    std::function<void()> fill;
    const char* alert;
  };
  // The cases break several rules at once to show which alert wins: a known address comes before a
  // missing tick, and a missing tick before empty inputs. The first case lacks everything else
  // too, yet reports only the address.
  const Case cases[] = {
      {"known address, nothing else", [this] { typeInto("Canvas/ImageUrl", KNOWN_URL); },
       ImageAdderSceneManager::SAME_IMAGE},
      {"no box ticked, empty fields", [this] { typeInto("Canvas/ImageUrl", "https://pictures.test/new.png"); },
       ImageAdderSceneManager::NO_CHECKBOX},
      {"all texts but no category",
       [this] {
         typeInto("Canvas/ImageUrl", "https://pictures.test/new.png");
         fillAnswers();
         // Address, answers and tick are all there, so the category alone causes the alert.
         tick("Canvas/Answer2/Correct");
       },
       ImageAdderSceneManager::FILL_ALL},
      {"an empty answer",
       [this] {
         typeInto("Canvas/ImageUrl", "https://pictures.test/new.png");
         typeInto("Canvas/Answer1", "Fox");
         tick("Canvas/Answer1/Correct");
         chooseCategory(1);
       },
       ImageAdderSceneManager::FILL_ALL},
      {"no address",
       [this] {
         fillAnswers();
         tick("Canvas/Answer4/Correct");
         chooseCategory(2);
       },
       ImageAdderSceneManager::FILL_ALL},
  };
  for (const Case& c : cases) {
    // Loads the scene afresh, so no text or tick carries over from the case before.
    openScreen();
    c.fill();
    pressAdd();
    EXPECT_EQ(messageText(), c.alert) << c.label;
    EXPECT_EQ(messageColor(), RED) << c.label;
    EXPECT_TRUE(messageShown()) << c.label;
    // The count runs on over all the cases, so a call made by an earlier one would show here as
    // well.
    EXPECT_EQ(functions->callCount("addPicture"), 0u) << c.label;
  }
}

TEST_F(ImageAdder, AddsThePictureWithSeveralTickedBoxesThenRefusesTheSameAddress) {
  openScreen();
  typeInto("Canvas/ImageUrl", "https://pictures.test/new.png");
  fillAnswers();
  tick("Canvas/Answer1/Correct");
  // Two correct answers are accepted; the check asks for at least one tick.
  tick("Canvas/Answer3/Correct");
  chooseCategory(3);
  tick("Canvas/IsFreeToPlay");
  tick("Canvas/ShouldBeScaled");
  pressAdd();
  EXPECT_FALSE(messageShown()) << "the alert hides while the call is under way";
  // The success alert needs both the answer and the step that runs its callback.
  functions->completePending();
  step();
  EXPECT_EQ(messageText(), ImageAdderSceneManager::ADDED);
  EXPECT_EQ(messageColor(), GREEN);
  EXPECT_EQ(countLines("Everything ok!"), 1);

  const auto calls = functions->calls();
  ASSERT_EQ(calls.back().name, "addPicture");
  const nlohmann::json& data = *calls.back().data;
  EXPECT_EQ(data["secret"], SECRET);
  // The picture is sent as one string inside the data, so this comparison also fixes the order of
  // the fields and the absence of spaces.
  EXPECT_EQ(data["pictureDto"],
            "{\"category\":\"Food\",\"url\":\"https://pictures.test/new.png\",\"shouldBeScaled\":true,"
            "\"allowedFreePlay\":true,\"challengeVersion\":-1,\"option1\":{\"name\":\"Choice 1\",\"correct\":true},"
            "\"option2\":{\"name\":\"Choice 2\",\"correct\":false},\"option3\":{\"name\":\"Choice 3\",\"correct\":true},"
            "\"option4\":{\"name\":\"Choice 4\",\"correct\":false}}");
  EXPECT_EQ(object("Canvas/Answer2")->getComponent<InputField>()->text(), "Choice 2")
      << "the inputs are not cleared after an add";

  // The inputs are unchanged and the address is now known, so the second press is refused without
  // another call.
  pressAdd();
  EXPECT_EQ(messageText(), ImageAdderSceneManager::SAME_IMAGE);
  EXPECT_EQ(messageColor(), RED);
  EXPECT_EQ(functions->callCount("addPicture"), 1u);
}

TEST_F(ImageAdder, AnAddTheBackendRefusesSaysSoAndKeepsTheAddressNew) {
  functions->fail("addPicture", {"INVALID_ARGUMENT", "No option is marked correct", "INVALID_ARGUMENT: No option"});
  openScreen();
  typeInto("Canvas/ImageUrl", "https://pictures.test/new.png");
  fillAnswers();
  tick("Canvas/Answer1/Correct");
  chooseCategory(1);
  pressAdd();
  functions->completePending();
  step();
  EXPECT_EQ(messageText(), ImageAdderSceneManager::NOT_ADDED);
  EXPECT_EQ(messageColor(), RED);
  EXPECT_EQ(countLines("Something went wrong..."), 1);
  // An address becomes known only after a successful add, so the same picture can be tried again.
  EXPECT_FALSE(controller().containsSameUrlInDB("https://pictures.test/new.png"));
}

TEST_F(ImageAdder, PreviewOfAKnownAddressIsRefusedAndLeavesTheAnswers) {
  openScreen();
  typeInto("Canvas/Answer1", "Fox");
  tick("Canvas/Answer1/Correct");
  typeInto("Canvas/ImageUrl", KNOWN_URL);
  pressLoad();
  EXPECT_EQ(messageText(), ImageAdderSceneManager::ALREADY_IN_DB);
  EXPECT_EQ(messageColor(), RED);
  // The refusal comes before the answers are cleared, so typed text and ticks survive it.
  EXPECT_EQ(object("Canvas/Answer1")->getComponent<InputField>()->text(), "Fox");
  EXPECT_TRUE(object("Canvas/Answer1/Correct")->getComponent<Toggle>()->isOn());
  EXPECT_EQ(downloads.count(KNOWN_URL), 0u);
}

TEST_F(ImageAdder, PreviewFitsThePictureAsTheRoundsDoAndClearsTheAnswers) {
  const struct {
    bool scaled;
    const char* line;
  } table[] = {{false, "Applay image with trimming"}, {true, "Applay image with scalling"}};
  for (const auto& c : table) {
    // Starts the capture anew, so that the counts of 1 below hold in the second pass too.
    Log::capture();
    openScreen();
    typeInto("Canvas/Answer2", "Owl");
    if (c.scaled) tick("Canvas/ShouldBeScaled");
    // Another letter case is another address.
    std::string url = KNOWN_URL;
    // Fox.png becomes fox.png, which passes the check for known addresses because the comparison
    // respects case.
    url.replace(url.find("Fox"), 3, "fox");
    typeInto("Canvas/ImageUrl", url);
    pressLoad();
    // Gives the download and the code waiting for it frames to finish in.
    step(2);
    EXPECT_FALSE(messageShown()) << c.line;
    EXPECT_EQ(countLines(c.line), 1);
    EXPECT_EQ(countLines("Image successfully loaded."), 1);
    EXPECT_FALSE(shown("Canvas/AmountsInCategories"));
    EXPECT_EQ(object("Canvas/Answer2")->getComponent<InputField>()->text(), "");
    const SpriteRenderer& preview = *object("Canvas/Image")->getComponent<SpriteRenderer>();
    ASSERT_TRUE(preview.sprite);
    // Both ways fill the same 550 by 600 box, although the picture is wider than it is high.
    EXPECT_EQ(preview.bounds().width, 550.0f);
    EXPECT_EQ(preview.bounds().height, 600.0f);
    // 800 x 500 pictures: trimming stretches the height and cuts the middle, scaling squeezes.
    EXPECT_EQ(CurrentGame::tex->width(), 800);
  }
}

TEST_F(ImageAdder, ABrokenAddressShowsTheAlert) {
  // Marked before the press, so the download fails and its alert replaces the preview.
  failingUrls.insert("https://pictures.test/missing.png");
  openScreen();
  typeInto("Canvas/ImageUrl", "https://pictures.test/missing.png");
  pressLoad();
  step(2);
  EXPECT_EQ(messageText(), ImageAdderSceneManager::BAD_URL);
  EXPECT_EQ(messageColor(), RED);
}

}  // namespace
}  // namespace peelora
