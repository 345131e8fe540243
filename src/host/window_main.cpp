// Entry of the window program.
#include "host/host.h"

int main() { firmware_main(); }
