/*
 * Repairs the process's Win32 standard handles first, then switches the C runtime's two output
 * streams to binary.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace qb {

bool OpenClosedStandardStreams() {
  bool output_closed = false;
  for (const DWORD standard : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(standard);
    // Null means the process has no such handle, INVALID_HANDLE_VALUE that the query failed; both
    // count as closed.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    // Noted before the replacement, so it holds even when NUL cannot be opened.
    if (standard == STD_OUTPUT_HANDLE) output_closed = true;
    const HANDLE nothing =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (nothing != INVALID_HANDLE_VALUE) SetStdHandle(standard, nothing);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return output_closed;
}

unsigned EffectiveUser() {
  return 0;
}

}  // namespace qb
