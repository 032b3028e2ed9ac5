// The DOS services the program uses (int 21h), each giving DOS's own error
// number on failure: 0 means success. A device failure reaches the program
// as the critical-error number that the int 24h handler noted, as
// 150 + that number, never as a prompt.
#pragma once

#include "runtime/types.h"

namespace dos {

// Open modes: access in bits 0-2, sharing in bits 4-6.
inline constexpr u8 kReadOnlyDenyNone = 0x40;
inline constexpr u8 kReadOnly = 0x00;

inline constexpr u16 kFileNotFound = 2;
// The error DOS gives when the int 24h handler failed the call.
inline constexpr u16 kFailedOnCriticalError = 83;

struct Result {
  u16 error = 0;  // DOS error number, or 150 + n for device failure n
  u16 value = 0;  // handle, bytes moved
  explicit operator bool() const { return error == 0; }
};

// Names are ASCIIZ in the program's segment.
Result Open(const char* name, u8 mode);
Result Create(const char* name);  // a normal file, emptied when it exists
Result Read(u16 handle, void* to, u16 count);
Result Write(u16 handle, const void* from, u16 count);
// Moves to `offset` from the start (whence 0) or the end (whence 2); gives the
// new position in `position`.
u16 Seek(u16 handle, u32 offset, u8 whence, u32& position);
u16 Close(u16 handle);
u16 Delete(const char* name);
u16 Rename(const char* from, const char* to);
// Makes a file a normal one: not read-only, hidden or system.
u16 MakeNormal(const char* name);
inline constexpr u16 kAccessDenied = 5;
// Whether the handle is the console device (standard output not redirected).
bool IsConsole(u16 handle);

// Memory: paragraphs of 16 bytes.
u16 ResizeBlock(u16 segment, u16 paragraphs);
// Gives the segment of a new block, or 0; `largest` then says how many
// paragraphs could be had.
u16 AllocateBlock(u16 paragraphs, u16& largest);

using Handler = void();
u32 InterruptVector(u8 number);  // segment:offset
void SetInterruptVector(u8 number, u32 vector);
void SetInterruptHandler(u8 number, Handler* handler);

// DOS's own Ctrl-C checking (BREAK); gives the setting it replaced.
bool SetBreakChecking(bool on);
[[noreturn]] void Exit(u8 status);

u16 ProgramSegment();
// Ticks of the BIOS clock (18.2 a second) since midnight.
u32 ClockTicks();

}  // namespace dos

extern "C" {
// Set by the interrupt handlers (start.S).
extern volatile u8 BreakNoted;
extern volatile u16 CriticalErrorNoted;  // critical-error number + 1, 0: none
void BreakHandler();
void ControlCHandler();
void CriticalErrorHandler();
}
