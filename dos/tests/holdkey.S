# HOLDKEY N FILE: empties the keyboard buffer, creates FILE, then waits until
# the buffer holds N keystrokes and exits without taking any of them, so that
# the program run next finds just those typed ahead.
        .code16
        .text
        .globl _start
_start:
        mov     $0x81, %si
        xor     %cx, %cx
1:      lodsb                           # blanks before the count
        cmp     $' ', %al
        je      1b
2:      sub     $'0', %al               # the count, decimal
        cmp     $9, %al
        ja      3f
        cbw
        imul    $10, %cx, %cx
        add     %ax, %cx
        lodsb
        jmp     2b
3:      lodsb                           # blanks before the file name
        cmp     $' ', %al
        je      3b
        lea     -1(%si), %dx
4:      cmp     $'\r', %al              # the name ends at the tail's CR
        je      5f
        lodsb
        jmp     4b
5:      movb    $0, -1(%si)
        mov     $0x40, %ax
        mov     %ax, %es
        cli
        mov     %es:0x1c, %ax
        mov     %ax, %es:0x1a
        sti
        push    %cx
        mov     $0x3c, %ah
        xor     %cx, %cx
        int     $0x21
        jc      9f
        mov     %ax, %bx
        mov     $0x3e, %ah
        int     $0x21
        pop     %cx
6:      mov     %es:0x1c, %ax           # buffer tail - head, wrapped at its size
        sub     %es:0x1a, %ax
        jns     7f
        add     %es:0x82, %ax
        sub     %es:0x80, %ax
7:      shr     %ax
        cmp     %cx, %ax
        jae     8f
        sti
        hlt
        jmp     6b
8:      mov     $0x4c00, %ax
        int     $0x21
9:      mov     $0x4c01, %ax
        int     $0x21
