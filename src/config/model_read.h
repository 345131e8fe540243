// Reading model, template and layout files into the model record.
#pragma once

#include <stdint.h>

#include "config/model.h"

// What a read carries from line to line.
struct ModelReader {
    Mixer *mixer;      // the mixer that keys of a "mixer" section change; null before any "src"
    uint8_t auto_map;  // the file asks for its channels to be re-ordered for the protocol
};

// Parses a model or template file over the record; the parser's result (0 when every line was
// accepted, -1 when the file cannot be opened, else the first bad line).
int CONFIG_ParseModelFile(const char *path, ModelReader *reader);
// Parses a layout file: every section holds layout lines. Quick-page lines are taken only when
// quickpages is set. Returns the parser's result.
int CONFIG_ParseLayoutFile(const char *path, bool quickpages);
