// Writing the model record as a model file.
#pragma once

#include <stdio.h>

// The whole record in the file's order, most keys only when they differ from their defaults.
// Names come out as they are written: the caller switches translation off around it.
void CONFIG_WriteModelFile(FILE *f);
