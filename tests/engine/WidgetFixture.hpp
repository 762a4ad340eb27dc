#pragma once

#include <string>

#include "EngineFixture.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneDriver.hpp"
#include "engine/SceneManager.hpp"

namespace peelora::test {

// A scene to put widgets in, and a driver to press them.
class WidgetFixture : public EngineFixture {
 protected:
  Scene& scene() { return SceneManager::activeScene(); }

  GameObject& place(const std::string& name, Rect rect, GameObject* parent = nullptr) {
    GameObject& o = scene().createObject(name, parent);
    o.transform().setSize({rect.width, rect.height});
    o.transform().setPosition({rect.x + rect.width / 2, rect.y + rect.height / 2, 0});
    return o;
  }

  SceneDriver driver;
};

}  // namespace peelora::test
