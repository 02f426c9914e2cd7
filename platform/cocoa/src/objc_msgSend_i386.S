/* id objc_msgSend(id self, SEL op, ...)

   Finds the receiver's implementation of the selector and jumps to it, leaving the caller's
   stack as it found it: the implementation returns straight to the caller, with the
   arguments where the caller put them. A nil receiver answers 0 in eax and edx. The lookup
   keeps the stack 16-byte aligned at its call, as the i386 System V ABI asks. */

        .text
        .globl  objc_msgSend
        .type   objc_msgSend, @function
        .p2align 4
objc_msgSend:
        movl    4(%esp), %eax           /* self */
        testl   %eax, %eax
        jz      1f
        movl    8(%esp), %ecx           /* op */
        subl    $4, %esp                /* esp % 16 was 12 at entry; 0 after the two pushes */
        pushl   %ecx
        pushl   %eax
        call    qvr_objc_lookup_method
        addl    $12, %esp
        jmp     *%eax
1:
        xorl    %edx, %edx
        ret
        .size   objc_msgSend, .-objc_msgSend

        .section .note.GNU-stack,"",@progbits
