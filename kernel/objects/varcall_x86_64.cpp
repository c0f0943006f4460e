/* Variadic entry points and the raw call: the x86-64 register layout is
   gathered and replayed in assembly, so up to 16 argument words pass
   through untouched (integers in their words, doubles in vector
   registers) and nothing past the caller's arguments is read by
   instrumented code. */
#include "kernel/objects/obex_private.h"

#if !defined(__x86_64__)
#error "the untyped call layer is written for x86-64"
#endif

/* Frame of a gathered call: six integer registers, eight vector
   registers (low 64 bits), then sixteen words of the caller's stack. */
struct VarFrame {
  // Holds rdi, rsi, rdx, rcx, r8, r9 at byte offsets 0 to 40. xmm follows at 48 and stack at 112,
  // so 48 + 64 + 128 = 240 bytes. The stubs store to these offsets as literal numbers, so a field
  // can't be moved or resized without editing the assembly.
  uint64_t gp[6];
  uint64_t xmm[8];
  uint64_t stack[16];
};
static_assert(sizeof(VarFrame) == 240, "frame layout is fixed by the assembly");
// zek_raw_call_asm reads the count of stack words at 240(%rbx) and the registers and stack words
// at the same offsets as in VarFrame. Sixteen words fit between 112 and 240, so nstack must not
// exceed 16.
static_assert(offsetof(zek::RawArgs, nstack) == 240, "raw-call layout is fixed by the assembly");

#define ZEK_STR2(x) #x
#define ZEK_STR(x) ZEK_STR2(x)
// Defines a global function that spills the argument registers into a VarFrame on its own stack
// and passes its address to impl. After pushq %rbp the caller's stack arguments start at 16(%rbp),
// past the saved rbp and the return address. The stack is 16-byte aligned there and 240 is a
// multiple of 16, so impl is entered as the ABI demands. Sixteen stack words are copied however
// few were passed, with rax as scratch once the registers are saved. What impl leaves in rax goes
// back to the caller untouched.
#define ZEK_VARIADIC_ENTRY(name, impl)                                               \
  asm(".text\n.globl " #name "\n.type " #name ",@function\n" #name ":\n"             \
      ".cfi_startproc\n pushq %rbp\n .cfi_def_cfa_offset 16\n .cfi_offset %rbp,-16\n" \
      " movq %rsp,%rbp\n .cfi_def_cfa_register %rbp\n subq $240,%rsp\n"             \
      " movq %rdi,0(%rsp)\n movq %rsi,8(%rsp)\n movq %rdx,16(%rsp)\n"                \
      " movq %rcx,24(%rsp)\n movq %r8,32(%rsp)\n movq %r9,40(%rsp)\n"               \
      " movq %xmm0,48(%rsp)\n movq %xmm1,56(%rsp)\n movq %xmm2,64(%rsp)\n"           \
      " movq %xmm3,72(%rsp)\n movq %xmm4,80(%rsp)\n movq %xmm5,88(%rsp)\n"           \
      " movq %xmm6,96(%rsp)\n movq %xmm7,104(%rsp)\n"                                \
      " movq 16(%rbp),%rax\n movq %rax,112(%rsp)\n movq 24(%rbp),%rax\n movq %rax,120(%rsp)\n" \
      " movq 32(%rbp),%rax\n movq %rax,128(%rsp)\n movq 40(%rbp),%rax\n movq %rax,136(%rsp)\n" \
      " movq 48(%rbp),%rax\n movq %rax,144(%rsp)\n movq 56(%rbp),%rax\n movq %rax,152(%rsp)\n" \
      " movq 64(%rbp),%rax\n movq %rax,160(%rsp)\n movq 72(%rbp),%rax\n movq %rax,168(%rsp)\n" \
      " movq 80(%rbp),%rax\n movq %rax,176(%rsp)\n movq 88(%rbp),%rax\n movq %rax,184(%rsp)\n" \
      " movq 96(%rbp),%rax\n movq %rax,192(%rsp)\n movq 104(%rbp),%rax\n movq %rax,200(%rsp)\n" \
      " movq 112(%rbp),%rax\n movq %rax,208(%rsp)\n movq 120(%rbp),%rax\n movq %rax,216(%rsp)\n" \
      " movq 128(%rbp),%rax\n movq %rax,224(%rsp)\n movq 136(%rbp),%rax\n movq %rax,232(%rsp)\n" \
      " movq %rsp,%rdi\n call " #impl "\n leave\n .cfi_def_cfa %rsp,8\n ret\n"       \
      ".cfi_endproc\n.size " #name ",.-" #name "\n")

// Replays a RawArgs as a real call. The stack area is 8 * nstack rounded up to 16: three words
// give (24 + 15) & -16 = 32 bytes. Pushing two registers, not one, keeps the alignment. The target
// waits in r11, which carries no argument, and rcx holds the count until the copy loop ends, so it
// is loaded with its argument afterwards. eax = 8 tells a variadic callee that up to eight vector
// registers are in use. The final leaq drops the stack words whatever their number.
asm(".text\n.globl zek_raw_call_asm\n.hidden zek_raw_call_asm\n"
    ".type zek_raw_call_asm,@function\nzek_raw_call_asm:\n"
    ".cfi_startproc\n pushq %rbp\n .cfi_def_cfa_offset 16\n .cfi_offset %rbp,-16\n"
    " movq %rsp,%rbp\n .cfi_def_cfa_register %rbp\n pushq %rbx\n pushq %r12\n"
    " .cfi_offset %rbx,-24\n .cfi_offset %r12,-32\n"
    " movq %rdi,%r11\n movq %rsi,%rbx\n movq 240(%rbx),%rcx\n"
    " leaq 15(,%rcx,8),%rax\n andq $-16,%rax\n subq %rax,%rsp\n"
    " xorq %r10,%r10\n"
    "1: cmpq %rcx,%r10\n jge 2f\n movq 112(%rbx,%r10,8),%rax\n movq %rax,(%rsp,%r10,8)\n"
    " incq %r10\n jmp 1b\n"
    "2: movq 48(%rbx),%xmm0\n movq 56(%rbx),%xmm1\n movq 64(%rbx),%xmm2\n movq 72(%rbx),%xmm3\n"
    " movq 80(%rbx),%xmm4\n movq 88(%rbx),%xmm5\n movq 96(%rbx),%xmm6\n movq 104(%rbx),%xmm7\n"
    " movq 0(%rbx),%rdi\n movq 8(%rbx),%rsi\n movq 16(%rbx),%rdx\n movq 24(%rbx),%rcx\n"
    " movq 32(%rbx),%r8\n movq 40(%rbx),%r9\n movl $8,%eax\n call *%r11\n"
    " leaq -16(%rbp),%rsp\n popq %r12\n popq %rbx\n popq %rbp\n .cfi_def_cfa %rsp,8\n ret\n"
    ".cfi_endproc\n.size zek_raw_call_asm,.-zek_raw_call_asm\n");

extern "C" void *zek_raw_call_asm(method fn, const zek::RawArgs *a);

void *zek::raw_call(method fn, const RawArgs &a) { return zek_raw_call_asm(fn, &a); }

/* Words 0..15 of a call whose first `named` integer arguments are fixed. */
static void collect_words(const VarFrame *f, int named, uint64_t *words) {
  // With named = 2 this takes gp[2] to gp[5] and then stack[0] to stack[11]. With named = 3 it
  // takes three registers and thirteen stack words. A double passed in a vector register uses up
  // no word here, so readers must fetch it from xmm.
  int k = 0;
  for (int r = named; r < 6; r++) words[k++] = f->gp[r];
  for (int s = 0; k < 16; s++) words[k++] = f->stack[s];
}

// C linkage gives the name the assembly calls. The compiler can't see that call, so "used" keeps
// the function from being dropped, and hidden visibility lets the direct call bind inside the
// module.
#define IMPL extern "C" __attribute__((visibility("hidden"), used))

// The words array lives on this stack frame, so a pointer into it is dead once the call returns.
IMPL void *zek_object_method_frame(const VarFrame *f) {
  uint64_t words[16];
  collect_words(f, 2, words);
  return zek::object_method_words((void *)f->gp[0], (t_symbol *)f->gp[1], words, f->xmm);
}
ZEK_VARIADIC_ENTRY(object_method, zek_object_method_frame);

void *object_new_words(t_symbol *ns, t_symbol *cn, const uint64_t *words, const uint64_t *xmm);
IMPL void *zek_object_new_frame(const VarFrame *f) {
  uint64_t words[16];
  collect_words(f, 2, words);
  return object_new_words((t_symbol *)f->gp[0], (t_symbol *)f->gp[1], words, f->xmm);
}
ZEK_VARIADIC_ENTRY(object_new, zek_object_new_frame);

void linklist_methodall_words(t_linklist *x, t_symbol *s, const uint64_t *words, const uint64_t *xmm);
IMPL void zek_linklist_methodall_frame(const VarFrame *f) {
  uint64_t words[16];
  collect_words(f, 2, words);
  linklist_methodall_words((t_linklist *)f->gp[0], (t_symbol *)f->gp[1], words, f->xmm);
}
ZEK_VARIADIC_ENTRY(linklist_methodall, zek_linklist_methodall_frame);

void *linklist_methodindex_words(t_linklist *x, long i, t_symbol *s, const uint64_t *words,
                                 const uint64_t *xmm);
// Three arguments are fixed here, the index being the second, so the variable words begin at
// gp[3].
IMPL void *zek_linklist_methodindex_frame(const VarFrame *f) {
  uint64_t words[16];
  collect_words(f, 3, words);
  return linklist_methodindex_words((t_linklist *)f->gp[0], (long)f->gp[1], (t_symbol *)f->gp[2],
                                    words, f->xmm);
}
ZEK_VARIADIC_ENTRY(linklist_methodindex, zek_linklist_methodindex_frame);

t_zek_err hashtab_methodall_words(t_hashtab *x, t_symbol *s, const uint64_t *words,
                                  const uint64_t *xmm);
IMPL t_zek_err zek_hashtab_methodall_frame(const VarFrame *f) {
  uint64_t words[16];
  collect_words(f, 2, words);
  // Clears what was stack[11], the last of the sixteen gathered words.
  words[15] = 0; /* the table passes 15 words */
  return hashtab_methodall_words((t_hashtab *)f->gp[0], (t_symbol *)f->gp[1], words, f->xmm);
}
ZEK_VARIADIC_ENTRY(hashtab_methodall, zek_hashtab_methodall_frame);
