#include "platform/program_input.h"

#include <windows.h>

#include <string_view>

#include "platform/windows_text.h"

namespace qb {
namespace {

bool Blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

// The rules of the C runtime: blanks part the arguments outside double quotes; 2n
// backslashes before a quote stand for n and the quote opens or closes a
// quoted part, 2n + 1 for n and a literal quote; "" inside a quoted part is a
// literal quote; other backslashes are themselves. The program's name ends at
// the first blank, or at its closing quote, and is skipped.
std::vector<std::string> SplitCommandLine(std::wstring_view line) {
  std::size_t at = 0;
  if (at < line.size() && line[at] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring_view::npos ? line.size() : at + 1;
  }
  while (at < line.size() && !Blank(line[at])) ++at;

  std::vector<std::string> arguments;
  for (;;) {
    while (at < line.size() && Blank(line[at])) ++at;
    if (at >= line.size()) return arguments;
    std::wstring argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !Blank(line[at]))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == L'\\') {
        ++backslashes;
        ++at;
      }
      if (at < line.size() && line[at] == L'"') {
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument += L'"';
        } else if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
          argument += L'"';
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        argument.append(backslashes, L'\\');
        if (at < line.size() && (quoted || !Blank(line[at]))) argument += line[at++];
      }
    }
    arguments.push_back(Cp437FromWide(argument));
  }
}

std::vector<std::string> ProgramArguments(int, char**) {
  return SplitCommandLine(GetCommandLineW());
}

const char* const* ProgramEnvironment() {
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> converted;
    if (wchar_t* block = GetEnvironmentStringsW()) {
      for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wstring_view(entry).size() + 1) {
        // Entries such as "=C:=C:\RA" keep the current directory of each drive.
        if (*entry != L'=') converted.push_back(Cp437FromWide(entry));
      }
      FreeEnvironmentStringsW(block);
    }
    return converted;
  }();
  static const std::vector<const char*> pointers = [] {
    std::vector<const char*> list;
    for (const std::string& entry : entries) list.push_back(entry.c_str());
    list.push_back(nullptr);
    return list;
  }();
  return pointers.data();
}

}  // namespace qb
