/*
 * Creates a named object under a parent or at scene level and lets the stored builder fill it. The
 * object is created inside the beginBuild()/endBuild() pair, so it belongs to the same build as
 * everything the builder adds.
 */
#include "engine/Template.hpp"

#include "engine/GameObject.hpp"
#include "engine/Guard.hpp"
#include "engine/Scene.hpp"

namespace peelora {

GameObject& Template::instantiate(GameObject& parent) const {
  Scene& scene = parent.scene();
  scene.beginBuild();
  GameObject& root = parent.createChild(name_);
  build(root);
  scene.endBuild();
  return root;
}

GameObject& Template::instantiate(Scene& scene) const {
  scene.beginBuild();
  GameObject& root = scene.createObject(name_);
  build(root);
  scene.endBuild();
  return root;
}

GameObject& Template::build(GameObject& root) const {
  // Without a builder the result is a bare object with the name.
  if (builder_) {
    guarded("Template " + name_, [&] { builder_(root); });
  }
  return root;
}

}  // namespace peelora
