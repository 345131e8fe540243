// Power-on reset of the headless firmware image: its writable data is copied once, right after
// the image is loaded, and copied back on demand. Built without sanitizer checks, since the copy
// covers the guard zones the address sanitizer places between static variables.
#pragma once

#include <stddef.h>

void headless_restore_data(void);
// The firmware's stack, allocated with the snapshot so that it survives every restore.
void *headless_fiber_stack(size_t *size);
