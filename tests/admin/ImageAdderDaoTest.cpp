/*
 * Checks the calls behind the administration screen without using the screen itself: how the
 * catalogue text is wrapped and read, and which callback a failure reaches. Each call passes two
 * stages, completePending to answer it and step to run its callback on the main thread, and the
 * tests look between the two to prove that nothing arrives early.
 */
#include <algorithm>

#include "AdminFixture.hpp"

namespace peelora {
namespace {

class ImageAdderCalls : public test::AdminFixture {
 protected:
  // Runs the catalogue call to its end on the main thread.
  std::optional<PictureList> catalogueCall() {
    // Stays unset when the success callback does not run, which tells a failed call from an empty
    // catalogue.
    std::optional<PictureList> received;
    ImageAdderDao::getAllPictures([&](PictureList list) { received = std::move(list); },
                                  [&](const FunctionsFailure& f) { failure = f; });
    functions->completePending();
    EXPECT_FALSE(received) << "the callback waits for the main thread";
    // Has to run before the return, as the callback writes to the local by reference.
    step();
    return received;
  }
  std::optional<FunctionsFailure> failure;
};

TEST_F(ImageAdderCalls, FixJsonWrapsTheTextUnderItems) {
  EXPECT_EQ(ImageAdderDao::fixJson("[]"), "{\"Items\":[]}");
  EXPECT_EQ(ImageAdderDao::fixJson("[1,2]"), "{\"Items\":[1,2]}");
}

TEST_F(ImageAdderCalls, TheCatalogueKeepsTheFreePlayFlagAndVersionOfEachEntry) {
  nlohmann::json withVersion = entry("Places", "https://pictures.test/rome.png", false);
  withVersion["challengeVersion"] = 17;
  nlohmann::json withoutFlag = entry("Food", "https://pictures.test/pie.png", true);
  // The entry was built with the flag true, so the false expected below can only come from the
  // missing key.
  withoutFlag.erase("allowedFreePlay");
  functions->reply("getAllPictures", nlohmann::json::array({entry("Animals", KNOWN_URL, true), withVersion, withoutFlag}));
  auto pictures = catalogueCall();
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->size(), 3u);
  EXPECT_TRUE((*pictures)[0]->allowedFreePlay);
  EXPECT_EQ((*pictures)[1]->challengeVersion, 17);
  EXPECT_FALSE((*pictures)[2]->allowedFreePlay);
  EXPECT_EQ((*pictures)[2]->challengeVersion, -1);
  EXPECT_EQ(*(*pictures)[0]->option1->name, "Answer 1");
}

TEST_F(ImageAdderCalls, AnEmptyCatalogueIsAnEmptyList) {
  functions->reply("getAllPictures", nlohmann::json::array());
  auto pictures = catalogueCall();
  ASSERT_TRUE(pictures);
  EXPECT_TRUE(pictures->empty());
}

TEST_F(ImageAdderCalls, ACatalogueThatIsNoListReachesTheErrorCallbackWithTheLine) {
  // An object where a list is expected: the backend call itself succeeds, and reading its answer
  // fails.
  functions->reply("getAllPictures", {{"pictures", 3}});
  EXPECT_FALSE(catalogueCall());
  ASSERT_TRUE(failure);
  const auto lines = Log::captured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    // rfind from position 0 tests for a prefix; the rest of the line is the detail of the failure
    // and is left open.
    return line.rfind("Error while getting users from Nimbora function: getAllPictures: INTERNAL: ", 0) == 0;
  }));
}

TEST_F(ImageAdderCalls, ARefusedAddReachesTheErrorCallbackOnly) {
  functions->fail("addPicture", {"PERMISSION_DENIED", "wrong", "PERMISSION_DENIED: wrong"});
  bool added = false;
  // A default picture is enough, because the scripted failure does not depend on the data sent.
  ImageAdderDao::addPictures(std::make_shared<PictureDto>(), [&] { added = true; },
                             [&](const FunctionsFailure& f) { failure = f; });
  functions->completePending();
  EXPECT_FALSE(failure) << "the error callback waits for the main thread";
  step();
  EXPECT_FALSE(added);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->status, "PERMISSION_DENIED");
  EXPECT_TRUE(Log::contains("Error while getting users from Nimbora function: addPicture: PERMISSION_DENIED: wrong"));
}

}  // namespace
}  // namespace peelora
