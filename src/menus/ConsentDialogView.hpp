#pragma once

#include <string>
#include <vector>

#include "engine/Canvas.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "engine/Toggle.hpp"

namespace peelora {

// Draws the mobile services' consent dialog with the game's own widgets while the dialog is shown:
// its title and text, one toggle per consent with a line on what it allows, and the button that
// completes it. The model stays the services' ConsentDialog: the toggles write into it and the
// button completes it. It cannot be closed any other way.
class ConsentDialogView : public Component {
 public:
  static constexpr const char* NAME = "ConsentDialog";
  static constexpr int SORTING_ORDER = 300;  // over the loading screen, under the error screen

  // Places the (hidden) view in the scene.
  static ConsentDialogView& place(Scene& scene);

  void update(float dt) override;
  void accept();

 private:
  struct Row {
    std::string id;
    Ref<Toggle> toggle;
    Ref<Text> title;
    Ref<Text> description;
  };

  Ref<Canvas> canvas;
  Ref<Text> title;
  Ref<Text> body;
  Ref<Text> acceptLabel;
  std::vector<Row> rows;
};

}  // namespace peelora
