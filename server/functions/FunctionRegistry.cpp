/*
 * Keeps the callable functions in a map by name, where adding a name again replaces its entry. An
 * entry holds either an immediate handler or a later one, and the other stays empty.
 */
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

void FunctionRegistry::add(const std::string& name, Handler handler, bool writes) {
  entries_[name] = Entry{std::move(handler), {}, writes};
}

void FunctionRegistry::add(const std::string& name, LaterHandler handler) {
  entries_[name] = Entry{{}, std::move(handler), false};
}

// Wraps the plain text as a result without shared part or tail, so text handlers are stored as
// ordinary ones.
void FunctionRegistry::add(const std::string& name, TextHandler handler, bool writes) {
  add(name, Handler([handler = std::move(handler)](const Arguments& arguments) {
        return FunctionResult{handler(arguments), nullptr, {}};
      }), writes);
}

const FunctionRegistry::Entry* FunctionRegistry::find(const std::string& name) const {
  auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace peelora::server
