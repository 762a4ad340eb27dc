/*
 * Keeps two running sums in file-level variables: game time grows by the step handed to advance(),
 * real time by the difference between two readings of an installed clock, or by the same step
 * without one.
 */
#include "engine/Time.hpp"

#include <algorithm>
#include <utility>

namespace peelora {

namespace {
double gTime = 0.0;
float gDelta = 0.0f;
uint64_t gFrame = 0;
double gRealTime = 0.0;
std::function<double()> gRealClock;
double gLastRealReading = 0.0;
}  // namespace

double Time::time() { return gTime; }

float Time::deltaTime() { return gDelta; }

uint64_t Time::frameCount() { return gFrame; }

double Time::realTime() { return gRealTime; }

void Time::advance(float dt) {
  if (!(dt >= 0.0f)) {
    dt = 0.0f;  // a negative or NaN step would run time backwards and wake nothing
  }
  gDelta = dt;
  gTime += dt;
  ++gFrame;
  if (gRealClock) {
    const double now = gRealClock();
    // A clock that falls from 12.0 to 11.5 adds nothing; the next difference counts from 11.5.
    gRealTime += std::max(0.0, now - gLastRealReading);
    gLastRealReading = now;
  } else {
    gRealTime += dt;
  }
}

void Time::setRealClock(std::function<double()> secondsNow) {
  gRealClock = std::move(secondsNow);
  gLastRealReading = gRealClock ? gRealClock() : 0.0;
}

void Time::reset() {
  gTime = 0.0;
  gDelta = 0.0f;
  gFrame = 0;
  gRealTime = 0.0;
  gRealClock = nullptr;
  gLastRealReading = 0.0;
}

}  // namespace peelora
