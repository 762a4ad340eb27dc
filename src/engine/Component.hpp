#pragma once

#include <functional>
#include <memory>

#include "engine/RoutineList.hpp"
#include "engine/TimerList.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class GameObject;
class Gui;
class Renderer;
class Transform;

// Base of every component. The engine calls the hooks on the main thread:
//   awake()     once, when the object is first active after its scene or template was built
//               (so fields the builder set are there);
//   onEnable()  / onDisable() whenever it becomes active-and-enabled or stops being so;
//   start()     once, before its first update;
//   update(dt)  every frame while active and enabled;
//   onGui(gui)  in the immediate-mode GUI pass, once per GUI event;
//   onDestroy() when it is removed (end of frame, or when its scene is unloaded).
// Routines and timers started here belong to the component: they stop when it is destroyed, and
// routines also stop when its object is deactivated.
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // True once destroy() was called on it or its object; Ref handles then read as empty.
  bool isDestroyed() const;
  // Removes this component at the end of the frame.
  void destroy();

  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id) { routines_.stop(id); }
  void stopAllRoutines() { routines_.stopAll(); }
  size_t runningRoutines() const { return routines_.size(); }

  // First call after `delay` seconds, then every `period` seconds.
  TimerId invokeRepeating(std::function<void()> action, float delay, float period);
  TimerId invoke(std::function<void()> action, float delay);
  void cancelInvoke(TimerId id) { timers_.cancel(id); }
  void cancelInvoke() { timers_.cancelAll(); }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update(float /*dt*/) {}
  virtual void onGui(Gui& /*gui*/) {}
  virtual void onDestroy() {}

  // Drawing in design pixels; widgets override these. The engine never calls a renderer otherwise.
  virtual void draw(Renderer& /*renderer*/) const {}
  // After the object's children were drawn (a scroll list ends its clip here).
  virtual void drawAfterChildren(Renderer& /*renderer*/) const {}
  // After everything else of the frame (an open drop-down list).
  virtual void drawOverlay(Renderer& /*renderer*/) const {}
  // Children outside the object's rect are neither drawn nor hit.
  virtual bool clipsChildren() const { return false; }
  // Each child is drawn with everything under it as one group (Renderer::beginGroup), placed by
  // the top-left corner of its rect: children that move as a whole (the rows of a list).
  virtual bool drawsChildrenAsGroups() const { return false; }

  // Pointer input, in design pixels. A raycast target is what a pointer hits (it stops the
  // pointer reaching anything behind it); the hit then goes to the nearest object, from the hit
  // one up through its parents, whose component handles pointers.
  virtual bool isRaycastTarget() const { return false; }
  virtual bool handlesPointer() const { return false; }
  virtual bool hitTest(Vec2 position) const;
  // A handler that does not take drags hands a moving press to the nearest parent that does
  // (a button in a scroll list), and that press then clicks nothing.
  virtual bool handlesDrag() const { return false; }
  virtual void onPointerDown(Vec2 /*position*/) {}
  virtual void onPointerDrag(Vec2 /*position*/) {}
  virtual void onPointerUp(Vec2 /*position*/) {}
  // Pointer went down and up again over this component.
  virtual void onPointerClick(Vec2 /*position*/) {}
  // The keyboard focus moved elsewhere (a press outside an input field).
  virtual void onFocusLost() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool destroyed_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledState_ = false;  // onEnable was called and onDisable not since
  RoutineList routines_;
  TimerList timers_;
};

}  // namespace peelora
