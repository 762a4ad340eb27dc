/*
 * Builds a backdrop with a gold message on a canvas, and a separate object whose component draws
 * the cover and handles the rubbing by itself.
 */
#include "rounds/DrawTextureScene.hpp"

#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "rounds/DrawTexture.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

void DrawTextureScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  L::label(scene, canvas, "Message", {90, 760, 900, 400}, "You found it!", 130, L::GOLD);
  GameObject& cover = scene.createObject("Cover");
  cover.addComponent<DrawTexture>();
  scene.endBuild();
}

}  // namespace peelora
