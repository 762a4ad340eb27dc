/*
 * Runs one frame by calling the engine's services and the scenes in a fixed order, keeping no
 * state here but the pointer position seen by the last GUI pass. The update part sets the clock
 * and input first, because the later phases read both through Time and Input. Removal of destroyed
 * objects and scene loads wait for the end of the frame, so the scene lists the earlier phases
 * walk are not emptied by them.
 */
#include "engine/Engine.hpp"

#include <vector>

#include "engine/Application.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/DrawOrder.hpp"
#include "engine/EventSystem.hpp"
#include "engine/Gui.hpp"
#include "engine/Renderer.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/Tweens.hpp"

namespace peelora {

namespace {

std::vector<Scene*> runningScenes() {
  // Looked up again in every phase: a phase may not change them, but this keeps the rule simple.
  return {&SceneManager::activeScene(), &SceneManager::keptObjects()};
}

std::vector<const Scene*> constScenes() {
  return {&SceneManager::activeScene(), &SceneManager::keptObjects()};
}

Vec2 gLastGuiPointer{};

void guiPass(Renderer* renderer) {
  const InputState& input = Input::state();
  std::vector<GuiEventType> events;
  // A press frame sends MouseDown and no MouseDrag, even if the pointer also moved. A press and
  // release within one frame give MouseDown, MouseUp, Repaint.
  if (Input::pointerDown()) {
    events.push_back(GuiEventType::MouseDown);
  } else if (Input::pointerHeld() && !(input.pointerScreenPosition == gLastGuiPointer)) {
    events.push_back(GuiEventType::MouseDrag);
  }
  if (Input::pointerUp()) {
    events.push_back(GuiEventType::MouseUp);
  }
  events.push_back(GuiEventType::Repaint);
  gLastGuiPointer = input.pointerScreenPosition;
  for (GuiEventType type : events) {
    // Both scenes see one event before the next event starts, so the kept objects' Repaint still
    // draws after the active scene's.
    Gui gui(renderer, type, input.pointerScreenPosition, input.pointerHeld, input.screenSize);
    for (Scene* scene : runningScenes()) {
      scene->gui(gui);
    }
  }
}

}  // namespace

void Engine::step(float dt, const InputState& input, Renderer* renderer) {
  update(dt, input);
  draw(renderer);
  finishFrame();
}

void Engine::update(float dt, const InputState& input) {
  Time::advance(dt);
  Input::setState(input);
  EventSystem::process(constScenes());

  Dispatcher::instance().drain();

  for (Scene* scene : runningScenes()) {
    scene->startAndUpdate(Time::deltaTime());
  }
  for (Scene* scene : runningScenes()) {
    scene->advanceRoutines(RoutinePhase::Update);
  }
  Dispatcher::instance().advanceRoutines(RoutinePhase::Update);
  for (Scene* scene : runningScenes()) {
    scene->advanceTimers();
  }
  Tweens::advance(Time::deltaTime());
}

void Engine::draw(Renderer* renderer) {
  // Without a renderer the GUI pass still runs, so onGui code gets its pointer events in tests
  // too.
  if (renderer) {
    DrawOrder::drawAll(constScenes(), *renderer);
  }
  guiPass(renderer);
}

void Engine::finishFrame() {
  for (Scene* scene : runningScenes()) {
    scene->advanceRoutines(RoutinePhase::EndOfFrame);
  }
  Dispatcher::instance().advanceRoutines(RoutinePhase::EndOfFrame);

  for (Scene* scene : runningScenes()) {
    scene->removeDestroyed();
  }
  SceneManager::applyPendingLoad();
}

void Engine::reset() {
  SceneManager::reset();
  Dispatcher::instance().clear();
  Tweens::reset();
  EventSystem::reset();
  Input::reset();
  Time::reset();
  Application::reset();
}

}  // namespace peelora
