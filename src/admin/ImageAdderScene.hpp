#pragma once

namespace peelora {

class Scene;

// The picture administration screen's content: the catalogue summary (where the preview shows
// once a picture is loaded), the address field with its load button, the two flags, the category
// list, four answers each with its check box, the message line and the add button.
class ImageAdderScene {
 public:
  static constexpr const char* NAME = "ImageAdderScene";
  // The text the summary is appended to.
  static constexpr const char* SUMMARY_HEADING = "Pictures in the catalogue";
  static void build(Scene& scene);
};

}  // namespace peelora
