// The board's bytes and the UTF-16 of the Win32 W functions. Names on the
// board are code page 437, the OEM code page a DOS program wrote them in, so
// they are converted by that code page and never by the ANSI one a Windows
// machine happens to use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb {

std::wstring WideFromCp437(std::string_view bytes);
// A character code page 437 has no byte for becomes '?', which no file name
// holds, so such a name is never opened as another one (no best fit: 'Ā' does
// not become the 'A' of another file).
std::string Cp437FromWide(std::wstring_view text);

// The arguments of a command line as GetCommandLineW gives it, after the
// program's name, split by the C runtime's rules and in code page 437.
std::vector<std::string> SplitCommandLine(std::wstring_view line);

}  // namespace qb
