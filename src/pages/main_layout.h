// The main screen's layout editor (page "Main page config"): a list of the layout's elements with
// what each shows, the quick pages, a row to add an element and one to load a layout; holding
// Enter shows every element at its place, to be picked and moved with the arrows.
#pragma once

#include <stdint.h>

// Elements are grouped by kind: small and big boxes are one group, so are the two trims.
// The number of element index within its group (from 0), -1 for a slot not in use.
int elem_abs_to_rel(int index);
// The layout index of the n-th element (from 0) of kind's group, -1 when there is none.
int elem_rel_to_abs(unsigned kind, int n);
// Elements of kind's group.
int elem_get_count(unsigned kind);

// The name of a box source (a timer, a telemetry value or a channel) as the editor shows it, and
// as files name it. buffer holds at least INPUT_NAME_SIZE bytes.
const char *GetBoxSource(char *buffer, unsigned src);
const char *GetBoxSourceReal(char *buffer, unsigned src);
