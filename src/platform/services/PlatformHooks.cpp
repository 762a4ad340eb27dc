/*
 * Keeps the window side's callbacks in one mutex-guarded set and lets services call them without
 * knowing the window code. Setters store through put(); each action fetches its callback through
 * get() and runs it, or takes its fallback when none is set.
 */
#include "platform/services/PlatformHooks.hpp"

#include <cstdlib>
#include <mutex>

#include "engine/Log.hpp"

namespace peelora {

namespace {

struct Hooks {
  std::mutex mutex;
  std::function<bool(const std::string&)> clipboard;
  std::function<void(const std::string&)> notice;
  std::function<std::shared_ptr<Image>()> capture;
  std::function<void()> background;
  std::function<void()> quit;
};

// Built on first use, so a hook can be set during static initialisation too.
Hooks& hooks() {
  static Hooks h;
  return h;
}

// Returns a copy made under the lock, and the caller runs it after the lock is released. A hook
// may therefore set or call other hooks without deadlock, and one replaced while running still
// finishes.
template <class F>
F get(F Hooks::*member) {
  std::lock_guard lock(hooks().mutex);
  return hooks().*member;
}

template <class F>
void put(F Hooks::*member, F value) {
  std::lock_guard lock(hooks().mutex);
  hooks().*member = std::move(value);
}

}  // namespace

void PlatformHooks::setClipboard(std::function<bool(const std::string&)> hook) { put(&Hooks::clipboard, std::move(hook)); }
void PlatformHooks::setNotice(std::function<void(const std::string&)> hook) { put(&Hooks::notice, std::move(hook)); }
void PlatformHooks::setCaptureFrame(std::function<std::shared_ptr<Image>()> hook) { put(&Hooks::capture, std::move(hook)); }
void PlatformHooks::setMoveToBackground(std::function<void()> hook) { put(&Hooks::background, std::move(hook)); }
void PlatformHooks::setQuit(std::function<void()> hook) { put(&Hooks::quit, std::move(hook)); }

bool PlatformHooks::copyToClipboard(const std::string& text) {
  auto hook = get(&Hooks::clipboard);
  return hook ? hook(text) : false;
}

void PlatformHooks::showNotice(const std::string& text) {
  if (auto hook = get(&Hooks::notice)) {
    hook(text);
  } else {
    Log::info(text);
  }
}

std::shared_ptr<Image> PlatformHooks::captureFrame() {
  auto hook = get(&Hooks::capture);
  return hook ? hook() : nullptr;
}

void PlatformHooks::moveToBackground() {
  if (auto hook = get(&Hooks::background)) {
    hook();
  }
}

// With a hook set this returns to the caller, who must expect to run on; without one, std::exit
// does not return.
void PlatformHooks::quit() {
  if (auto hook = get(&Hooks::quit)) {
    hook();
  } else {
    std::exit(0);
  }
}

}  // namespace peelora
