// The language chooser: "English" (the built-in texts), then one row per "lang" file of the
// card's language folder, named by the file's first line.
#include "pages/lang_page.h"

#include <stdio.h>
#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "core/misc.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "host/fs.h"
#include "pages/page_helpers.h"
#include "pages/pages.h"

namespace {
constexpr char LANG_DIR[] = "language";
constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";
constexpr int MAX_ROWS = 255;  // what a list can count

struct LangObjs {
    GuiScrollable list;
    GuiLabel rows[PAGE_LIST_ROWS];
};

void (*done_cb)(int8_t);

int row_of(const void *data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// The first line of language file n, without its line end and byte-order mark; "Unknown" when
// the file cannot be read or its first line is empty or a translation key.
const char *language_name(int n) {
    char name[13];
    char path[sizeof LANG_DIR + sizeof name];
    if (!CONFIG_LanguageFile(static_cast<uint8_t>(n), name)) return _tr("Unknown");
    tfp_snprintf(path, sizeof path, "%s/%s", LANG_DIR, name);
    FILE *f = FS_Open(path, "r");
    if (!f) return _tr("Unknown");
    char *line = fgets(tempstring, sizeof tempstring, f);
    fclose(f);
    if (!line) return _tr("Unknown");
    if (strncmp(line, UTF8_BOM, sizeof UTF8_BOM - 1) == 0) line += sizeof UTF8_BOM - 1;
    line[strcspn(line, "\r\n")] = 0;
    if (!line[0] || line[0] == ':') return _tr("Unknown");
    return line;
}

const char *row_text(GuiObject *, const void *data) {
    const int row = row_of(data);
    return row == 0 ? "English" : language_name(row);
}

void row_pressed(GuiObject *, int8_t press_type, const void *data) {
    if (press_type != TOUCH_RELEASE) return;
    CONFIG_ReadLang(static_cast<uint8_t>(row_of(data)));
    if (done_cb) done_cb(-1);
}

int lang_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    GUI_CreateLabelBox(&PAGE_Objects<LangObjs>().rows[relrow], 0, static_cast<uint16_t>(y), 0,
                       Display.metrics.line_height, &Display.label[LABEL_DEFAULT], row_text, row_pressed,
                       reinterpret_cast<const void *>(static_cast<intptr_t>(absrow)));
    return 1;
}

GuiObject *lang_object(int relrow, int, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    return &PAGE_Objects<LangObjs>().rows[relrow].header;
}

unsigned lang_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    if (done_cb) done_cb(-1);
    return 1;
}
}  // namespace

void LANGPage_Select(void (*done)(int8_t)) {
    done_cb = done;
    PAGE_StartSubPage(_tr("Press ENT to change"), lang_buttons);
    int rows = CONFIG_LanguageCount() + 1;
    if (rows > MAX_ROWS) rows = MAX_ROWS;
    LangObjs &objs = PAGE_Objects<LangObjs>();
    PAGE_CreateList(&objs.list, rows, lang_row, lang_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowCol(&objs.list, Transmitter.language < rows ? Transmitter.language : 0, 0));
}
