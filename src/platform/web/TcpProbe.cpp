// The browser build's reachability probe: a page cannot open a socket, so the browser's own
// online flag answers instead; an unreachable backend then shows up as a failed call.
#include "platform/net/TcpProbe.hpp"

#include <emscripten.h>

namespace peelora {

bool TcpProbe::canConnect(const std::string&, int) { return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0; }

}  // namespace peelora
