#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

// Keeps a raised button's lip a darker shade of its face: when the face is tinted (an answer
// marked right or wrong), the lip follows, so the whole key changes colour, not only its top.
class KeyLip : public Component {
 public:
  Ref<UiImage> face;
  Ref<UiImage> lip;

  // The lip's shade of a face colour.
  static Color shadeOf(Color face);

  void start() override;
  void update(float dt) override;

 private:
  Color seenFace;
};

}  // namespace peelora
