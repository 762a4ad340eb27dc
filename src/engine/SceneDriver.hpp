#pragma once

#include <functional>
#include <string>

#include "engine/Input.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class Component;
class GameObject;
class Renderer;

// Drives the engine headless as a player would, for scene tests: frames of a fixed length on the
// test clock, a tap at a place or on an object, typing, the back key. Each input lasts one frame.
// The window is the design size unless setScreenSize says otherwise (GUI positions follow it).
class SceneDriver {
 public:
  explicit SceneDriver(float frameSeconds = 1.0f / 60.0f, Renderer* renderer = nullptr);

  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  void setScreenSize(Vec2 windowPixels);
  float frameSeconds() const { return dt_; }

  void frame(int count = 1);
  // Enough frames to cover the seconds (rounded up).
  void seconds(float s);
  // Asks for the scene and runs the frame that loads it.
  void loadScene(const std::string& name);

  // Press in one frame, release in the next, at a design-pixel point.
  void tapAt(Vec2 design);
  // At the centre of the object's (or component's object's) rect.
  void tap(const GameObject& object);
  void tap(const Component& component);
  void press(Vec2 design);
  void dragTo(Vec2 design);
  void release();

  void pressBack();
  void pressAnyKey();
  void type(const std::string& utf8);
  void paste(const std::string& utf8);
  void backspace(int count = 1);
  void submit();
  void scroll(float designPixels);

 private:
  InputState base() const;
  void run(const InputState& input);
  // One frame in which a key went down, with the given input on top.
  void keyFrame(const std::function<void(InputState&)>& set);

  float dt_;
  Renderer* renderer_;
  Vec2 screen_{Letterbox::DESIGN_WIDTH, Letterbox::DESIGN_HEIGHT};
  bool held_ = false;
  Vec2 pointer_{};
};

}  // namespace peelora
