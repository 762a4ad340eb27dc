#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/functions/Arguments.hpp"

namespace peelora::server {

// The JSON text of a function's result: text, then *shared when set, then tail. shared is a text
// kept ready for many replies (the top list), sent as it is without a copy.
struct FunctionResult {
  std::string text;
  std::shared_ptr<const std::string> shared;
  std::string tail;
};

// The callable functions by name. A handler returns the JSON text of its result ("null" for no
// data) or throws FunctionError; texts let a cached reply part be used without serialising it again.
class FunctionRegistry {
 public:
  using Handler = std::function<FunctionResult(const Arguments&)>;
  using TextHandler = std::function<std::string(const Arguments&)>;
  // A handler that answers later: it calls reply exactly once, perhaps on another thread, with a
  // function that returns the result or throws FunctionError (a synchronous throw before that
  // is answered as well). That function runs on the thread of the call's connection (at once when
  // reply is called there), so it may use the store, and it owns what it uses. The handler reads
  // its arguments before it returns.
  using Reply = std::function<void(std::function<FunctionResult()> result)>;
  using LaterHandler = std::function<void(const Arguments&, Reply reply)>;
  struct Entry {
    Handler handler;       // empty for a function that answers later
    LaterHandler later;
    // True for functions that write: they run on the worker pool, where waiting for the disk does
    // not hold up an HTTP thread.
    bool writes = false;
  };

  void add(const std::string& name, Handler handler, bool writes);
  void add(const std::string& name, TextHandler handler, bool writes);
  // A function that waits for its store without holding up an HTTP thread: a read, or a write
  // that its store answers from a thread of its own.
  void add(const std::string& name, LaterHandler handler);
  const Entry* find(const std::string& name) const;

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace peelora::server
