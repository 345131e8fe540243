#include "host/headless_reset.h"

#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {
struct Range {
    uint8_t *start;
    size_t size;
    uint8_t *copy;
};

constexpr size_t FIBER_STACK_SIZE = 8u << 20;

Range ranges[8];
int range_count;
void *fiber_stack;
// Any static of this image: tells which loaded object is ours.
const int marker = 0;
int found;

// Plain byte copy: no library call the sanitizers intercept. The stores are volatile, so no
// compiler turns the loop into a call of memcpy.
__attribute__((noinline)) void copy_bytes(uint8_t *dst, const uint8_t *src, size_t n) {
    volatile uint8_t *d = dst;
    for (size_t i = 0; i < n; i++) d[i] = src[i];
}

int collect(struct dl_phdr_info *info, size_t, void *) {
    const uintptr_t me = reinterpret_cast<uintptr_t>(&marker);
    bool ours = false;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (ph.p_type == PT_LOAD && me >= start && me < start + ph.p_memsz) ours = true;
    }
    if (!ours) return 0;
    uintptr_t relro_start = 0, relro_end = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_GNU_RELRO) {
            relro_start = info->dlpi_addr + ph.p_vaddr;
            relro_end = relro_start + ph.p_memsz;
        }
    }
    for (int i = 0; i < info->dlpi_phnum && range_count < 8; i++) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W)) continue;
        uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        const uintptr_t end = start + ph.p_memsz;
        if (relro_end > start && relro_start <= start) start = relro_end < end ? relro_end : end;
        if (end > start) ranges[range_count++] = {reinterpret_cast<uint8_t *>(start), end - start, nullptr};
    }
    found = 1;
    return 1;
}

__attribute__((constructor)) void take_snapshot() {
    fiber_stack = malloc(FIBER_STACK_SIZE);
    dl_iterate_phdr(collect, nullptr);
    if (!found || !fiber_stack) {
        fprintf(stderr, "headless: cannot find the firmware image\n");
        abort();
    }
    for (int i = 0; i < range_count; i++) ranges[i].copy = static_cast<uint8_t *>(malloc(ranges[i].size));
    // Copied last, so the snapshot holds the bookkeeping above and a restore writes it back unchanged.
    for (int i = 0; i < range_count; i++) copy_bytes(ranges[i].copy, ranges[i].start, ranges[i].size);
}
}  // namespace

void headless_restore_data(void) {
    for (int i = 0; i < range_count; i++) copy_bytes(ranges[i].start, ranges[i].copy, ranges[i].size);
}

void *headless_fiber_stack(size_t *size) {
    *size = FIBER_STACK_SIZE;
    return fiber_stack;
}
