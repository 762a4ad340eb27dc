/*
 * Sets the label once, when the component starts; an object without a Text is left alone.
 */
#include "menus/Version.hpp"

#include "engine/GameObject.hpp"
#include "engine/Text.hpp"
#include "platform/services/Device.hpp"

namespace peelora {

void Version::start() {
  if (Text* label = gameObject().getComponent<Text>()) label->text = "v." + Device::instance().appVersion();
}

}  // namespace peelora
