/*
 * Drives the consent dialog through the in-memory mobile services and checks both the stored text
 * and the two consent statuses, one for the ad network and one global. A choice goes from the
 * toggles TG_AD and TG_AN through complete() into JSON under PrivacyConsent::storageKey;
 * loadDefaultAndApply() takes the opposite way, from that JSON to the statuses.
 */
#include "MenusFixture.hpp"
#include "menus/PrivacyConsent.hpp"
#include "menus/PrivacyConsentDialog.hpp"

namespace peelora {
namespace {

class Consent : public test::MenusFixture {
 protected:
  ConsentDialog& dialog() { return mobile->defaultConsentDialog(); }
};

struct ChoiceCase {
  bool advertising;
  bool analytics;
  const char* stored;
};

TEST_F(Consent, CompletingTheDialogStoresOneOrTwoAndAppliesThenRunsTheCallback) {
  const ChoiceCase cases[] = {
      {true, true, R"({"advertisingConsent":1,"analyticsConsent":1})"},
      {false, false, R"({"advertisingConsent":2,"analyticsConsent":2})"},
      {true, false, R"({"advertisingConsent":1,"analyticsConsent":2})"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.stored);
    // The cases share one test body, so the fixture is rebuilt by hand; with the old store, the
    // JSON of the previous case would still be there.
    TearDown();
    SetUp();
    int accepted = 0;
    ConsentStatus adsWhenAccepted = ConsentStatus::Unknown;
    PrivacyConsentDialog::showDismissible([&] {
      ++accepted;
      // Read inside the callback to prove that the choice was already applied when the callback
      // ran.
      adsWhenAccepted = mobile->adsConsentStatus(MobileServices::GAME_AD_NETWORK);
    });
    ASSERT_TRUE(dialog().isShowing());
    EXPECT_FALSE(dialog().dismiss());
    dialog().setToggleOn("TG_AD", c.advertising);
    dialog().setToggleOn("TG_AN", c.analytics);
    dialog().complete();
    EXPECT_EQ(store->getString(PrivacyConsent::storageKey), c.stored);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(adsWhenAccepted, c.advertising ? ConsentStatus::Granted : ConsentStatus::Revoked);
    EXPECT_EQ(mobile->globalConsentStatus(), c.analytics ? ConsentStatus::Granted : ConsentStatus::Revoked);
  }
}

TEST_F(Consent, AStoredZeroRevokesTheSwitch) {
  // Starting from granted shows that loading overrides an earlier grant.
  mobile->grantAdsConsent();
  mobile->grantGlobalConsent();
  store->setString(PrivacyConsent::storageKey, R"({"advertisingConsent":0,"analyticsConsent":1})");
  const auto loaded = PrivacyConsent::loadDefaultAndApply();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->ToString(), R"({"advertisingConsent":0,"analyticsConsent":1})");
  EXPECT_EQ(mobile->adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Revoked);
  EXPECT_EQ(mobile->globalConsentStatus(), ConsentStatus::Granted);
}

TEST_F(Consent, NothingOrAnEmptyTextStoredCountsAsNoDecisionAndAppliesNothing) {
  EXPECT_FALSE(PrivacyConsent::loadDefaultAndApply());
  store->setString(PrivacyConsent::storageKey, "");
  EXPECT_FALSE(PrivacyConsent::loadDefaultAndApply());
  // Checked after both loads, so neither may have touched a status.
  EXPECT_EQ(mobile->adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Unknown);
  EXPECT_EQ(mobile->globalConsentStatus(), ConsentStatus::Unknown);
}

TEST_F(Consent, ShowWithNothingStoredKeepsTheTogglesAsTheyAre) {
  // Switched on before show(), so a reset while opening would be noticed.
  dialog().setToggleOn("TG_AN", true);
  PrivacyConsentDialog::show([] {});
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_TRUE(dialog().findToggleById("TG_AN")->isOn);
  EXPECT_FALSE(dialog().findToggleById("TG_AD")->isOn);
  EXPECT_EQ(mobile->globalConsentStatus(), ConsentStatus::Unknown);
}

TEST_F(Consent, EachCompletionStoresOnceAndRunsTheLatestCallback) {
  int first = 0, second = 0;
  PrivacyConsentDialog::show([&] { ++first; });
  // Replaces the first callback while the dialog is still open, so the completion below counts
  // only for the second.
  PrivacyConsentDialog::show([&] { ++second; });
  dialog().complete();
  PrivacyConsentDialog::show([&] { ++second; });
  dialog().complete();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  // Three calls of show() leave one entry; one per call would handle every completion several
  // times.
  EXPECT_EQ(dialog().completed().size(), 1u);
  EXPECT_TRUE(PrivacyConsentDialog::handlersAlreadyAdded());
}

TEST_F(Consent, OnlyGrantedCountsAsOn) {
  EXPECT_FALSE(PrivacyConsentDialog::isToggleOn(0));
  EXPECT_TRUE(PrivacyConsentDialog::isToggleOn(1));
  EXPECT_FALSE(PrivacyConsentDialog::isToggleOn(2));
}

}  // namespace
}  // namespace peelora
