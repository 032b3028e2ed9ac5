#include "runtime/dos.h"

extern "C" {
volatile u8 BreakNoted = 0;
volatile u16 CriticalErrorNoted = 0;
}

namespace dos {

namespace {

// The number a failed call reports: a device failure as 150 + its number.
u16 ErrorOf(u16 dos_error) {
  const u16 critical = CriticalErrorNoted;
  CriticalErrorNoted = 0;
  if (critical != 0 && (dos_error == kFailedOnCriticalError || dos_error >= 19))
    return static_cast<u16>(150 + critical - 1);
  return dos_error;
}

u16 Near(const void* pointer) {
  return static_cast<u16>(reinterpret_cast<u32>(pointer));
}

// The registers a file function of int 21h takes and gives back.
struct Registers {
  u16 ax = 0, bx = 0, cx = 0, dx = 0, di = 0;
};

// Calls the DOS function in `r.ax` with the rest of `r`, the device-failure
// note cleared first; 0, or the number the failure reports (AX on carry).
u16 CallDos(Registers& r) {
  CriticalErrorNoted = 0;
  bool failed;
  // ES:DI, where a function takes it, is in the program's segment already.
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+D"(r.di), "=@ccc"(failed)
               :
               : "memory", "cc");
  return failed ? ErrorOf(r.ax) : 0;
}

// A call that gives a handle or a count in AX.
Result CallForAx(Registers r) {
  const u16 error = CallDos(r);
  if (error != 0) return {error, 0};
  return {0, r.ax};
}

}  // namespace

Result Open(const char* name, u8 mode) {
  return CallForAx({.ax = static_cast<u16>(0x3D00 | mode), .dx = Near(name)});
}

Result Create(const char* name) {
  return CallForAx({.ax = 0x3C00, .cx = 0, .dx = Near(name)});
}

Result Read(u16 handle, void* to, u16 count) {
  return CallForAx({.ax = 0x3F00, .bx = handle, .cx = count, .dx = Near(to)});
}

Result Write(u16 handle, const void* from, u16 count) {
  return CallForAx({.ax = 0x4000, .bx = handle, .cx = count, .dx = Near(from)});
}

u16 Seek(u16 handle, u32 offset, u8 whence, u32& position) {
  Registers r{.ax = static_cast<u16>(0x4200 | whence),
              .bx = handle,
              .cx = static_cast<u16>(offset >> 16),
              .dx = static_cast<u16>(offset & 0xFFFF)};
  const u16 error = CallDos(r);
  if (error == 0) position = (static_cast<u32>(r.dx) << 16) | r.ax;
  return error;
}

u16 Close(u16 handle) {
  Registers r{.ax = 0x3E00, .bx = handle};
  return CallDos(r);
}

u16 Delete(const char* name) {
  Registers r{.ax = 0x4100, .dx = Near(name)};
  return CallDos(r);
}

u16 Rename(const char* from, const char* to) {
  Registers r{.ax = 0x5600, .dx = Near(from), .di = Near(to)};
  return CallDos(r);
}

u16 MakeNormal(const char* name) {
  Registers r{.ax = 0x4301, .cx = 0, .dx = Near(name)};
  return CallDos(r);
}

bool IsConsole(u16 handle) {
  u16 ax = 0x4400;
  u16 dx = 0;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx), "=@ccc"(failed) : "b"(handle) : "cc");
  // A character device that is the console's output.
  return !failed && (dx & 0x80) != 0 && (dx & 0x02) != 0;
}

u16 ResizeBlock(u16 segment, u16 paragraphs) {
  u16 ax = 0x4A00;
  bool failed;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "=@ccc"(failed), "+b"(paragraphs)
               : "r"(segment)
               : "memory", "cc");
  return failed ? ax : 0;
}

u16 AllocateBlock(u16 paragraphs, u16& largest) {
  u16 ax = 0x4800;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed), "+b"(paragraphs) : : "memory", "cc");
  if (failed) {
    largest = paragraphs;
    return 0;
  }
  largest = paragraphs;
  return ax;
}

u32 InterruptVector(u8 number) {
  u16 ax = static_cast<u16>(0x3500 | number);
  u16 bx, es;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "+a"(ax), "=r"(es), "=b"(bx)
               :
               : "cc");
  return (static_cast<u32>(es) << 16) | bx;
}

void SetInterruptVector(u8 number, u32 vector) {
  u16 ax = static_cast<u16>(0x2500 | number);
  asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "r"(static_cast<u16>(vector >> 16)), "d"(static_cast<u16>(vector & 0xFFFF))
               : "memory", "cc");
}

void SetInterruptHandler(u8 number, Handler* handler) {
  u16 ax = static_cast<u16>(0x2500 | number);
  asm volatile("int $0x21" : "+a"(ax) : "d"(Near(reinterpret_cast<const void*>(handler))) : "memory", "cc");
}

bool SetBreakChecking(bool on) {
  u16 ax = 0x3300;
  u16 dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc");
  const bool was = LowByte(dx) != 0;
  ax = 0x3301;
  dx = on ? 1 : 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc");
  return was;
}

void Exit(u8 status) {
  asm volatile("int $0x21" : : "a"(static_cast<u16>(0x4C00 | status)));
  __builtin_unreachable();
}

u16 ProgramSegment() {
  u16 cs;
  asm("movw %%cs, %w0" : "=r"(cs));
  return cs;
}

u32 ClockTicks() {
  u32 ticks;
  // 0040:006C, the BIOS tick count.
  asm volatile("pushw %%es\n\tmovw $0x40, %w0\n\tmovw %w0, %%es\n\tmovl %%es:0x6C, %0\n\tpopw %%es"
               : "=r"(ticks));
  return ticks;
}

}  // namespace dos
