// The model page (page "Model setup") and the screens it opens over itself: the file list of
// load/save (models, templates, icons, layouts), and the model's configuration sub-pages (the
// helicopter swash, the protocol's options, the PPM input). Each of those screens returns to the
// page that opened it through that page's init with -1.
#pragma once

#include <stdint.h>

// What the file list shows and what Enter on an entry does.
enum LoadSaveKind : uint8_t {
    LOADSAVE_LOAD_MODEL,  // make the model current
    LOADSAVE_COPY_MODEL,  // write the current model over it, then make it current
    LOADSAVE_TEMPLATE,    // apply the template over the model
    LOADSAVE_ICON,        // the model's icon
    LOADSAVE_LAYOUT,      // the main-screen layout of a layout file or of another model
    LOADSAVE_LAST,
};

// Shows the list of kind; Exit (and in the layout list any button the list does not use) goes
// back without action, Enter acts on the entry; either way return_page_init(-1) runs afterwards.
void MODELPage_ShowLoadSave(uint8_t kind, void (*return_page_init)(int8_t arg));

// The sub-pages of the model page: a list of rows editing the model in place; Exit goes back to
// the model page.
void MODELPAGE_Config(void);   // the helicopter's swash (the title alone for other model types)
void MODELPROTO_Config(void);  // the options of the model's protocol
void MODELTRAIN_Config(void);  // the PPM input
