// The window, GL and sound libraries (and the many more they pull in) load on the first
// call into them, so a headless run never maps them. The generated stubs (see
// cmake/lazy_libs.cmake) jump through a slot per function; a slot starts at a resolver
// that loads the function's library, fills every slot of it and jumps on.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
extern const char* const overrun_lazy_sonames[];
extern const char* const overrun_lazy_names[];
extern const unsigned char overrun_lazy_lib[];
extern const unsigned overrun_lazy_count;
extern void* overrun_lazy_slots[];

// A library that cannot load ends the run, as it would have at start.
void* overrun_lazy_resolve(unsigned index) {
    static std::mutex lock;
    static void* handles[8] = {};
    std::lock_guard<std::mutex> hold(lock);
    const unsigned lib = overrun_lazy_lib[index];
    if (!handles[lib]) {
        void* h = dlopen(overrun_lazy_sonames[lib], RTLD_NOW | RTLD_GLOBAL);
        if (!h) {
            std::fprintf(stderr, "overrun: cannot load %s: %s\n", overrun_lazy_sonames[lib], dlerror());
            std::abort();
        }
        for (unsigned i = 0; i < overrun_lazy_count; ++i)
            if (overrun_lazy_lib[i] == lib)
                if (void* f = dlsym(h, overrun_lazy_names[i])) __atomic_store_n(&overrun_lazy_slots[i], f, __ATOMIC_RELEASE);
        handles[lib] = h;
    }
    void* f = dlsym(handles[lib], overrun_lazy_names[index]);
    if (!f) {
        std::fprintf(stderr, "overrun: %s has no %s\n", overrun_lazy_sonames[lib], overrun_lazy_names[index]);
        std::abort();
    }
    return f;
}
}

// Entered from a stub with the function's index in r11 and the caller's arguments in
// place: keeps them (integer and vector registers, rax for varargs) across the resolver.
__asm__(R"(
    .text
    .globl overrun_lazy_first_call
    .type overrun_lazy_first_call, @function
overrun_lazy_first_call:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r10
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movl %r11d, %edi
    call overrun_lazy_resolve
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %r10
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    jmpq *%r11
)");
