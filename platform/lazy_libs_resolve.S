/* The first call of a stub of a library loaded on first use
   (cmake/lazylibs.py): %r10 holds its list, %r11 its index.  Every
   argument register is kept across the binding (integer, vector and %al,
   which a variadic call counts its vector arguments in), and the stack is
   left as the caller made it, so the jump on is the call the caller made. */
	.text
	.globl zek_lazylib_resolve
	.type zek_lazylib_resolve,@function
	.p2align 4
zek_lazylib_resolve:
	pushq %rbp
	movq %rsp, %rbp
	subq $192, %rsp
	movq %rdi, 0(%rsp)
	movq %rsi, 8(%rsp)
	movq %rdx, 16(%rsp)
	movq %rcx, 24(%rsp)
	movq %r8, 32(%rsp)
	movq %r9, 40(%rsp)
	movq %rax, 48(%rsp)
	movaps %xmm0, 64(%rsp)
	movaps %xmm1, 80(%rsp)
	movaps %xmm2, 96(%rsp)
	movaps %xmm3, 112(%rsp)
	movaps %xmm4, 128(%rsp)
	movaps %xmm5, 144(%rsp)
	movaps %xmm6, 160(%rsp)
	movaps %xmm7, 176(%rsp)
	movq %r10, %rdi
	movl %r11d, %esi
	call zek_lazylib_bind
	movq %rax, %r11
	movq 0(%rsp), %rdi
	movq 8(%rsp), %rsi
	movq 16(%rsp), %rdx
	movq 24(%rsp), %rcx
	movq 32(%rsp), %r8
	movq 40(%rsp), %r9
	movq 48(%rsp), %rax
	movaps 64(%rsp), %xmm0
	movaps 80(%rsp), %xmm1
	movaps 96(%rsp), %xmm2
	movaps 112(%rsp), %xmm3
	movaps 128(%rsp), %xmm4
	movaps 144(%rsp), %xmm5
	movaps 160(%rsp), %xmm6
	movaps 176(%rsp), %xmm7
	leave
	jmpq *%r11
	.size zek_lazylib_resolve, .-zek_lazylib_resolve
	.section .note.GNU-stack,"",@progbits
