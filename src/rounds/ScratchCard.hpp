#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "rounds/ScratchCoverModel.hpp"

namespace peelora {

// The scratch card over the round's picture: a foil cover on the object's rect that the finger
// erases with a round, soft-edged brush. Every change of the erased fraction is reported through
// the progress event, on the main thread, as the fraction of the card erased (0 to 1).
class ScratchCard : public Component {
 public:
  using ProgressListener = std::function<void(float progress)>;

  // Card pixels of the brush; the rim of `softEdge` pixels fades out. With the card shown 1.2
  // times, 36 is a fingertip's width on a phone; the scratch round's free share is tuned to it.
  float brushRadius = 36.0f;
  float softEdge = 12.0f;

  int addProgressListener(ProgressListener listener);
  void removeProgressListener(int id);

  float progress() const { return model ? model->erasedFraction() : 0.0f; }
  const ScratchCoverModel* coverModel() const { return model ? &*model : nullptr; }
  const std::shared_ptr<Image>& cover() const { return coverImage; }

  void awake() override;
  void draw(Renderer& renderer) const override;

  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  void onPointerDown(Vec2 position) override;
  void onPointerDrag(Vec2 position) override;
  void onPointerUp(Vec2 position) override;

 private:
  Vec2 toCard(Vec2 design) const;
  void changed();

  std::optional<ScratchCoverModel> model;
  std::shared_ptr<Image> foil;
  std::shared_ptr<Image> coverImage;
  std::vector<std::pair<int, ProgressListener>> listeners;
  int nextListenerId = 1;
  int64_t reportedErased = -1;
};

}  // namespace peelora
