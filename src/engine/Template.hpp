#pragma once

#include <functional>
#include <string>

namespace peelora {

class GameObject;
class Scene;

// A recipe for an object tree (a leaderboard row, the info panel): instantiate() makes a fresh
// copy each time. The builder fills the new root (components, children, values); awake() of the
// new components runs after the builder, as for objects of a freshly built scene.
class Template {
 public:
  using Builder = std::function<void(GameObject& root)>;

  Template() = default;
  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  const std::string& name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(builder_); }

  GameObject& instantiate(GameObject& parent) const;
  GameObject& instantiate(Scene& scene) const;

 private:
  GameObject& build(GameObject& root) const;

  std::string name_;
  Builder builder_;
};

}  // namespace peelora
