#include "engine/Time.hpp"

namespace peelora {

namespace {
double gTime = 0.0;
float gDelta = 0.0f;
uint64_t gFrame = 0;
}  // namespace

double Time::time() { return gTime; }

float Time::deltaTime() { return gDelta; }

uint64_t Time::frameCount() { return gFrame; }

void Time::advance(float dt) {
  if (!(dt >= 0.0f)) {
    dt = 0.0f;  // a negative or NaN step would run time backwards and wake nothing
  }
  gDelta = dt;
  gTime += dt;
  ++gFrame;
}

void Time::reset() {
  gTime = 0.0;
  gDelta = 0.0f;
  gFrame = 0;
}

}  // namespace peelora
