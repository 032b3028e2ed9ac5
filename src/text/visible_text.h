// Text from the board made safe for a terminal that reads the program's
// standard output or standard error.
#pragma once

#include <string>
#include <string_view>

namespace qb {

// `bytes` with every byte that a terminal could take as a control written as
// a visible escape "\xNN" (upper-case hex): the C0 controls, DEL, the C1
// controls (raw, or encoded in UTF-8 as U+0080 to U+009F), and every other
// byte that is not part of a well-formed UTF-8 sequence, so no overlong or
// cut-off sequence is left to a lenient decoder. Printable ASCII and
// well-formed UTF-8 pass through unchanged.
std::string VisibleText(std::string_view bytes);

}  // namespace qb
