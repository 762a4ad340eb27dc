/*
 * Turns a caught exception into a non-fatal report whose kind is the exception's readable type
 * name, and defines the crash reporter's service slot.
 */
#include "platform/services/CrashReporter.hpp"

#include <cstdlib>
#include <string>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryCrashReporter.hpp"

namespace peelora {

namespace {
std::string readableTypeName(const std::exception& e) {
  int status = 0;
  // typeid sees the object's real class through the base reference. The returned buffer comes from
  // malloc, so it is copied and then freed; if demangling fails, the raw name is used.
  char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(e).name();
  std::free(demangled);
  return name;
}

}  // namespace

PEELORA_DEFINE_SERVICE_SLOT(CrashReporter, MemoryCrashReporter)

void CrashReporter::logException(const std::exception& e) { logNonFatal(readableTypeName(e), e.what()); }

}  // namespace peelora
