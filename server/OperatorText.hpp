#pragma once

#include <string>
#include <string_view>

namespace peelora::server {

// Text that came from clients, made safe to print on an operator's terminal or in the log: control
// characters (C0, DEL, C1), the marks that reorder text (bidi controls) and bytes that are not
// UTF-8 become visible escapes ("\x1b", "\u{202e}"), and a backslash is doubled, so a crash report
// can neither forge a line nor move the cursor, and the escapes cannot be faked either.
class OperatorText {
 public:
  static std::string escaped(std::string_view text);
};

}  // namespace peelora::server
