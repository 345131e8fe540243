// The display theme (media/config.ini).
#pragma once

#include <stdint.h>

#include "gui/gui.h"

enum : uint8_t { LABEL_DEFAULT = 0, LABEL_KIND_COUNT = 21 };

struct DisplayRecord {
    LabelDesc label[LABEL_KIND_COUNT];
};
extern DisplayRecord Display;

int CONFIG_ReadDisplay(void);
