// The glue between the runtime and compiled code, in x86_64 assembly (the
// System V convention). Each call into compiled code saves the host's
// callee-saved registers (rbx, rbp, r12 to r15), whatever the code does with
// them, sets r12 and r13 to the runtime's and the process's globals (which
// compiled code finds there), and calls with the stack aligned to 16 bytes. The lazy loader keeps
// the arguments a method entry was called with and continues into the
// loaded code as if it had been called directly.
#include "compiler/runtime/detail/VCompiledGlobals.h"

// MyLoadSeg calls this by its plain symbol, hence the C linkage. The runtime globals are still in
// rdi, and the entry number is moved from rcx to rsi. The number indexes the whole routine table,
// routine slots first: with 300 slots, entry 302 is method 3 (302 - 300 + 1). MyLoadSeg jumps to
// whatever comes back without testing it, so the result has to be callable even when loading
// fails; that is why failures return the address of DoCallUnloadedSegmentStub and not 0.
extern "C" uint64_t VCompiledRuntime_LoadSegment(tRtGlobals* inRt, uint64_t inEntry);
// CompiledLoggedReturn calls this once the method has finished, when the argument registers no
// longer hold the globals, so it passes r12 and r13 instead. The address returned is pushed and
// consumed by ret, which leaves the stack pointer where the caller expects it. A 0 would be
// returned to like an address, so the function aborts before giving one back.
extern "C" uint64_t VCompiledRuntime_LoggedReturn(tRtGlobals* inRt, tProcessGlobals* inPg);

#if defined(__x86_64__)
// The 92 in the indirect calls is the byte offset of the routine table in tRtGlobals and must
// change with that layout. The entry number goes to rax as the index and to rcx because MyLoadSeg
// reads it there. CallAsmPart2 takes r8 pointing at the last cell and walks down; its loop tests
// after pushing, so at least one cell must exist. With a count of 2, three cells and the count
// make 4 words, an even number, so a pad is added: 56 + 8 + 32 = 96, a multiple of 16. Afterwards
// 32 + 8 = 40 bytes come off.
__asm__(R"(
    .pushsection .text

    .globl CallAsmPart
    .type CallAsmPart, @function
CallAsmPart:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    pushq %r12
    .cfi_adjust_cfa_offset 8
    pushq %r13
    .cfi_adjust_cfa_offset 8
    pushq %r14
    .cfi_adjust_cfa_offset 8
    pushq %r15
    .cfi_adjust_cfa_offset 8
    # One pad word, then the stack parameters: a count of 0 and a null
    # result address. The code may change any register; the stack pointer
    # comes back as it was at the call, so everything is found from it.
    subq $8, %rsp
    pushq $0
    pushq $0
    .cfi_adjust_cfa_offset 24
    # Compiled code finds the runtime's and the process's globals in r12
    # and r13, where every compiled caller keeps them.
    movq %rdi, %r12
    movq %rsi, %r13
    movq %rdx, %rax
    movq %rdx, %rcx
    call *92(%rdi,%rax,8)
    addq $24, %rsp
    .cfi_adjust_cfa_offset -24
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    .cfi_adjust_cfa_offset -48
    ret
    .cfi_endproc
    .size CallAsmPart, .-CallAsmPart

    .globl CallAsmPart2
    .type CallAsmPart2, @function
CallAsmPart2:
    .cfi_startproc
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    .cfi_adjust_cfa_offset 48
    # 56 bytes since the caller's aligned call: rsp is 8 off the 16-byte
    # boundary. Count + 2 words follow; an even number of them needs one
    # word of padding.
    movq %rcx, %r10
    addq $2, %r10
    testq $1, %r10
    jnz 1f
    subq $8, %rsp
1:
    # count + 1 words, pushed from the last one back so that they keep
    # their order in memory, then the count.
    movq %rcx, %r11
    incq %r11
2:
    pushq (%r8)
    subq $8, %r8
    decq %r11
    jnz 2b
    pushq %rcx
    movq %rdi, %r12
    movq %rsi, %r13
    movq %rdx, %rax
    movq %rdx, %rcx
    call *92(%rdi,%rax,8)
    # The count word still lies at the stack pointer: it tells how many
    # words (and whether a pad word) to take off.
    movq (%rsp), %rcx
    leaq 2(%rcx), %r10
    leaq (,%r10,8), %r11
    testq $1, %r10
    jnz 3f
    addq $8, %r11
3:
    addq %r11, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .cfi_endproc
    .size CallAsmPart2, .-CallAsmPart2

    .globl CallAsmPart3
    .type CallAsmPart3, @function
CallAsmPart3:
    .cfi_startproc
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    .cfi_adjust_cfa_offset 56
    # The formula's data in the frame-pointer register.
    movq %rdx, %rbp
    movq %rdi, %r12
    movq %rsi, %r13
    call *%rcx
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    .cfi_adjust_cfa_offset -56
    ret
    .cfi_endproc
    .size CallAsmPart3, .-CallAsmPart3

    .globl MyLoadSeg
    .type MyLoadSeg, @function
MyLoadSeg:
    .cfi_startproc
    # Called like the method: rdi, rsi, rdx, rcx are its arguments and its
    # stack parameters lie above the return address. Four pushes and one
    # pad word align the stack for the loader.
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    subq $8, %rsp
    .cfi_def_cfa_offset 48
    movq %rcx, %rsi
    call VCompiledRuntime_LoadSegment@PLT
    addq $8, %rsp
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    .cfi_def_cfa_offset 8
    jmp *%rax
    .cfi_endproc
    .size MyLoadSeg, .-MyLoadSeg

    .globl CompiledLoggedReturn
    .type CompiledLoggedReturn, @function
CompiledLoggedReturn:
    .cfi_startproc
    # Returned to, in place of its caller, by a method whose frame the
    # debug log opened: the stack as the caller's call left it (aligned to
    # 16 bytes), r12 and r13 the caller's runtime and process globals. The
    # frame is closed, then the code returns where the method was to.
    movq %r12, %rdi
    movq %r13, %rsi
    call VCompiledRuntime_LoggedReturn@PLT
    pushq %rax
    # No result in registers: the caller reads its cell.
    xorl %edx, %edx
    xorl %eax, %eax
    ret
    .cfi_endproc
    .size CompiledLoggedReturn, .-CompiledLoggedReturn

    .popsection
)");
#else
#error "compiled code runs on x86_64 only"
#endif
