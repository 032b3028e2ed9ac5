# The entry of the .COM file. DOS loads it at offset 0x100 of one segment,
# with CS = DS = ES = SS and SP near the top of that segment. The C++ code is
# compiled for 16-bit mode with 32-bit registers, so the upper halves of ESP
# and EBP must be zero before it runs; the .bss it relies on being zero is
# not part of the file and is cleared here.
        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        calll   DosMain
        movb    $0x4C, %ah
        int     $0x21

# Interrupt handlers. They run with whatever DS the interrupted code had, so
# they reach their flags through CS, which is the program's one segment.
        .text
        .globl  BreakHandler
BreakHandler:                   # int 1Bh: Ctrl-Break, noted for the next key read
        movb    $1, %cs:BreakNoted
        iret

        .globl  ControlCHandler
ControlCHandler:                # int 23h: DOS's own Ctrl-C end is not taken
        iret

        .globl  CriticalErrorHandler
CriticalErrorHandler:           # int 24h: fail the call, keep the error number
        pushw   %di
        andw    $0xFF, %di
        incw    %di             # 0 means none noted
        movw    %di, %cs:CriticalErrorNoted
        popw    %di
        movb    $3, %al
        iret
