/*
 * Wires the options panel to the audio switch, the info panel and the consent dialog. start must
 * run first: it fetches the audio utilities, which the icon and the switch need, and asks for the
 * region whose answer decides on the privacy button.
 */
#include "menus/Options.hpp"

#include "core/AudioUtils.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/Template.hpp"
#include "engine/UiImage.hpp"
#include "menus/PrivacyConsentDialog.hpp"
#include "platform/services/MobileServices.hpp"

namespace peelora {

void Options::start() {
  audioUtils = &AudioUtils::getInstance();
  // A panel assigned beforehand is kept; otherwise one is made and stays hidden until showInfo.
  // Without a registered template infoScreen stays empty and showInfo does nothing.
  if (!infoScreen) {
    if (const Template* recipe = Resources::loadTemplate(INFO_PANEL_TEMPLATE)) {
      GameObject& panel = recipe->instantiate(gameObject().scene());
      panel.setActive(false);
      infoScreen = &panel;
    }
  }
  if (soundButton) soundButton->onClick.addListener([this] { soundOnOff(); });
  reloadSoundIcon();
  // The answer may come after this component is gone, so the callback holds a Ref and checks it
  // instead of capturing this.
  Ref<Options> self(this);
  MobileServices::instance().checkEEARegion([self](int result) {
    if (Options* options = self.get()) options->checkEEARegionCallback(result);
  });
}

void Options::reloadSoundIcon() {
  UiImage* icon = soundButton ? soundButton->image() : nullptr;
  if (icon && audioUtils) icon->sprite = audioUtils->isAudioOn() ? soundOn : soundOff;
}

void Options::soundOnOff() {
  if (!audioUtils) return;
  if (audioUtils->isAudioOn()) {
    audioUtils->turnOffAudio();
  } else {
    audioUtils->turnOnAudio();
  }
  reloadSoundIcon();
}

void Options::showInfo() {
  if (GameObject* panel = infoScreen.get()) panel->setActive(true);
}

void Options::showPrivacyDialog() {
  // The decision is stored by the dialog's own handler, so a callback that does nothing is enough
  // here.
  if (!privacyAccepted) privacyAccepted = [] {};
  PrivacyConsentDialog::show(privacyAccepted);
}

void Options::checkEEARegionCallback(int result) {
  // Only 1 keeps the button; any other result hides it, and nothing here shows it again.
  if (result != 1) {
    if (GameObject* button = privacyButton.get()) button->setActive(false);
  }
}

}  // namespace peelora
