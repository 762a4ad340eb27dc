/*
 * Marks the owning object, on awake, to survive scene loads.
 */
#include "core/AudioObject.hpp"

#include "engine/GameObject.hpp"

namespace peelora {

void AudioObject::awake() { gameObject().dontDestroyOnLoad(); }

}  // namespace peelora
