// The file list of the model page (and of the layout editor): models to load or to copy the
// current model to, templates, icons and layouts, each with what Enter does to the model.
#include <string.h>
#include <strings.h>

#include "config/config_file.h"
#include "config/display.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/model.h"
#include "config/model_format.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/image.h"
#include "gui/listbox.h"
#include "gui/textsel.h"
#include "pages/dialogs.h"
#include "pages/model_load.h"
#include "pages/model_page.h"
#include "pages/page_helpers.h"

namespace {
constexpr char MODEL_DIR[] = "models", TEMPLATE_DIR[] = "template", ICON_DIR[] = "modelico", LAYOUT_DIR[] = "layout";
constexpr char INI_SUFFIX[] = ".ini", BMP_SUFFIX[] = ".bmp", DEFAULT_LAYOUT[] = "default.ini";
constexpr char NO_ICON[] = "media/noicon.bmp";
constexpr int PATH_SIZE = 64;
constexpr int ENTRY_SIZE = 48;  // the text of an entry, before it is cut to the list's width
constexpr int FILE_NAME_SIZE = 13;  // a listed name: 12 characters and the terminator
constexpr int MAX_FILES = 64;       // files a list shows of one folder
constexpr int MAX_ENTRIES = 255;    // entries of a list box
constexpr int PREVIEW_W = 52, PREVIEW_H = 36;
constexpr int ICON_PREVIEW_X = 46, ICON_PREVIEW_Y = 27;
constexpr int ICON_SELECT_X = ICON_PREVIEW_X + PREVIEW_W / 2 - 50, ICON_SELECT_W = 100;

struct LoadSaveObjs {
    GuiListbox list;
    GuiTextSelect icon_select;
    GuiImage preview;
};
struct LoadSaveState {
    uint8_t files;    // names listed from the folder
    uint8_t models;   // model files listed (after the folder's files in the layout list)
    uint8_t entries;  // entries in all
    int16_t selected;
    char preview[MODEL_ICON_SIZE];  // the icon shown
    char name[MAX_FILES][FILE_NAME_SIZE];
};

// Which list is shown, and the page to go back to.
uint8_t load_save;
void (*return_page)(int8_t);

LoadSaveObjs &objs() { return PAGE_Objects<LoadSaveObjs>(); }
LoadSaveState &state() { return PAGE_Mem<LoadSaveState>(); }

bool lists_models() { return load_save == LOADSAVE_LOAD_MODEL || load_save == LOADSAVE_COPY_MODEL; }

// ---- What the card holds -------------------------------------------------------------------------

void model_path(char *path, int n) { tfp_snprintf(path, PATH_SIZE, "%s/model%d.ini", MODEL_DIR, n); }

// Models 1..n with a file each, up to the first number without one.
int count_models() {
    char path[PATH_SIZE];
    int n = 0;
    while (n < MAX_MODELS) {
        model_path(path, n + 1);
        if (!fexists(path)) break;
        n++;
    }
    return n;
}

bool add_file(const char *name, void *) {
    LoadSaveState &s = state();
    strlcpy(s.name[s.files++], name, FILE_NAME_SIZE);
    return s.files < MAX_FILES;
}

void list_folder(const char *dir, const char *suffix) {
    state().files = 0;
    CONFIG_ListFiles(dir, suffix, add_file, nullptr);
}

// What the list shows of a model or template file: the keys before its first section.
struct FileHeader {
    char name[ENTRY_SIZE];
    char template_name[ENTRY_SIZE];
    char icon[MODEL_ICON_SIZE];
    ModelType type;
};

int header_key(void *user, const char *section, const char *key, const char *value) {
    if (section[0]) return -1;  // the header ends at the first section
    FileHeader *h = static_cast<FileHeader *>(user);
    // A model's name as loading would cut it; a template's as long as the list can show.
    if (strcasecmp(key, "name") == 0) strlcpy(h->name, value, MODEL_NAME_LEN + 1);
    else if (strcasecmp(key, "template") == 0) strlcpy(h->template_name, value, sizeof h->template_name);
    else if (strcasecmp(key, "icon") == 0) CONFIG_ParseIconName(h->icon, value);
    else if (strcasecmp(key, "type") == 0) h->type = CONFIG_ParseModelType(value);
    return 1;
}

// false when the file cannot be read.
bool read_header(const char *path, FileHeader *h) {
    *h = FileHeader{};
    return CONFIG_IniParse(path, header_key, h) != -1;
}

// ---- Entries -------------------------------------------------------------------------------------

// Model number of entry index, 0 for an entry that is not a model.
int model_of(int index) {
    const LoadSaveState &s = state();
    const int first = load_save == LOADSAVE_LAYOUT ? s.files : 0;
    return lists_models() || load_save == LOADSAVE_LAYOUT ? (index >= first ? index - first + 1 : 0) : 0;
}

// A model's entry: its number, its name and, for the current model when it has changed, a mark.
struct ModelEntry {
    char name[ENTRY_SIZE];
    const char *mark;
};

ModelEntry model_entry(int n) {
    ModelEntry e = {"", ""};
    if (n == CONFIG_GetCurrentModel()) {
        strlcpy(e.name, Model.name, MODEL_NAME_SIZE);
        if (CONFIG_IsModelChanged()) e.mark = _tr(" (unsaved)");
        return e;
    }
    char path[PATH_SIZE];
    model_path(path, n);
    FileHeader h;
    if (!read_header(path, &h))
        strlcpy(e.name, _tr("NONE"), sizeof e.name);
    else if (h.name[0] || h.template_name[0])
        strlcpy(e.name, h.name[0] ? h.name : h.template_name, sizeof e.name);
    else
        tfp_snprintf(e.name, sizeof e.name, "Model%d", n);  // as the model will be named once loaded
    return e;
}

const char *template_entry(char *buf, int size, const char *file) {
    char path[PATH_SIZE];
    tfp_snprintf(path, PATH_SIZE, "%s/%s", TEMPLATE_DIR, file);
    FileHeader h;
    read_header(path, &h);
    const char *name = h.template_name[0] ? h.template_name : h.name;
    strlcpy(buf, name[0] ? _tr(name) : file, static_cast<size_t>(size));
    return buf;
}

// A layout file by its name without the extension.
const char *layout_entry(char *buf, int size, const char *file) {
    strlcpy(buf, file, static_cast<size_t>(size));
    char *dot = strrchr(buf, '.');
    if (dot) *dot = 0;
    return buf;
}

const char *entry_text(uint8_t index, void *) {
    const LoadSaveState &s = state();
    const GuiListbox &lb = objs().list;
    const int width = lb.header.box.width;
    const int n = model_of(index);
    char text[ENTRY_SIZE];
    if (n) {
        // The name gives way, so that the number and the mark always show.
        const ModelEntry e = model_entry(n);
        char prefix[16];
        tfp_snprintf(prefix, sizeof prefix, load_save == LOADSAVE_LAYOUT ? "(M) %d: " : "%d: ", n);
        const int room = width - PAGE_TextWidth(prefix, lb.desc.font) - PAGE_TextWidth(e.mark, lb.desc.font);
        PAGE_FitText(text, sizeof text, e.name, lb.desc.font, room);
        tfp_snprintf(tempstring, sizeof tempstring, "%s%s%s", prefix, text, e.mark);
        return tempstring;
    }
    if (index < s.files && load_save == LOADSAVE_TEMPLATE)
        template_entry(text, sizeof text, s.name[index]);
    else if (index < s.files)
        layout_entry(text, sizeof text, s.name[index]);
    else
        text[0] = 0;
    return PAGE_FitText(tempstring, sizeof tempstring, text, lb.desc.font, width);
}

// ---- The icon preview ----------------------------------------------------------------------------

void show_preview(const char *icon) {
    LoadSaveState &s = state();
    strlcpy(s.preview, icon && icon[0] && fexists(icon) ? icon : NO_ICON, sizeof s.preview);
    GUI_ChangeImage(&objs().preview, s.preview, 0, 0);
}

// A model's icon: the one its file names, else its kind's; the current model's as it is now.
void preview_model(int n) {
    if (n == CONFIG_GetCurrentModel()) {
        show_preview(CONFIG_GetCurrentIcon());
        return;
    }
    char path[PATH_SIZE];
    model_path(path, n);
    FileHeader h;
    if (!read_header(path, &h))
        show_preview(NO_ICON);
    else
        show_preview(h.icon[0] ? h.icon : CONFIG_GetIcon(h.type));
}

void select_entry(GuiObject *, uint16_t index, void *) {
    state().selected = static_cast<int16_t>(index);
    if (lists_models()) preview_model(model_of(index));
}

// The icon list: "Default", then the folder's bitmaps.
const char *icon_entry_path(char *path, int index) {
    if (index <= 0) return CONFIG_GetIcon(Model.type);
    tfp_snprintf(path, PATH_SIZE, "%s/%s", ICON_DIR, state().name[index - 1]);
    return path;
}

const char *icon_value(GuiObject *, int8_t dir, void *) {
    LoadSaveState &s = state();
    uint8_t changed = 0;
    s.selected = static_cast<int16_t>(GUI_TextSelectHelper(s.selected, 0, s.files, dir, 1, 1, &changed));
    if (changed) {
        char path[PATH_SIZE];
        show_preview(icon_entry_path(path, s.selected));
    }
    if (s.selected <= 0) return _tr("Default");
    return layout_entry(tempstring, sizeof tempstring, s.name[s.selected - 1]);
}

// ---- Enter ---------------------------------------------------------------------------------------

void leave() {
    void (*back)(int8_t) = return_page;
    if (back) back(-1);
}

void report_unclean(const char *what, const char *path) {
    PAGE_ReportProblem("%s %s did not read cleanly: applied as far as it could be read", what, path);
}

void apply_entry(int index) {
    const LoadSaveState &s = state();
    const int n = model_of(index);
    char path[PATH_SIZE];
    switch (load_save) {
    case LOADSAVE_LOAD_MODEL: PAGE_LoadModel(n); break;
    case LOADSAVE_COPY_MODEL:
        // The copy becomes the current model only once it is on the card: a failed write leaves
        // the pilot on the model as it was (the failure is reported).
        if (n && CONFIG_WriteModel(n)) CONFIG_ReadModel(n);
        break;
    case LOADSAVE_TEMPLATE:
        if (index < s.files && !CONFIG_ReadTemplate(s.name[index])) {
            tfp_snprintf(path, PATH_SIZE, "%s/%s", TEMPLATE_DIR, s.name[index]);
            report_unclean("Template", path);
        }
        break;
    case LOADSAVE_ICON:
        if (index <= 0)
            Model.icon[0] = 0;
        else
            CONFIG_ParseIconName(Model.icon, s.name[index - 1]);
        break;
    case LOADSAVE_LAYOUT:
        if (n)
            model_path(path, n);
        else if (index < s.files)
            tfp_snprintf(path, PATH_SIZE, "%s/%s", LAYOUT_DIR, s.name[index]);
        else
            break;
        if (!CONFIG_ReadLayout(path)) report_unclean("Layout", path);
        break;
    default: break;
    }
}

void activate_entry(GuiObject *, uint16_t index, void *) {
    apply_entry(index);
    leave();
}

void choose_icon(GuiObject *, void *) {
    apply_entry(state().selected);
    leave();
}

// Exit goes back without action; so does, in the layout list, any button the list does not use.
unsigned loadsave_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!(flags & (BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS))) return 0;
    const uint32_t list_keys = BUTTON_MASK(BUT_UP) | BUTTON_MASK(BUT_DOWN) | BUTTON_MASK(BUT_ENTER);
    if (!(buttons & BUTTON_MASK(BUT_EXIT)) && !(load_save == LOADSAVE_LAYOUT && !(buttons & list_keys))) return 0;
    leave();
    return 1;
}

// ---- Building ------------------------------------------------------------------------------------

int16_t index_of_file(const char *name) {
    const LoadSaveState &s = state();
    for (int i = 0; i < s.files; i++)
        if (strcasecmp(s.name[i], name) == 0) return static_cast<int16_t>(i);
    return -1;
}

void show_icon_list() {
    LoadSaveObjs &o = objs();
    LoadSaveState &s = state();
    list_folder(ICON_DIR, BMP_SUFFIX);
    // Starting at the model's icon: its file name after the folder.
    char icon[MODEL_ICON_SIZE];
    strlcpy(icon, Model.icon, sizeof icon);
    const char *current = icon[0] ? strrchr(icon, '/') : nullptr;
    const int16_t at = current ? index_of_file(current + 1) : -1;
    s.selected = static_cast<int16_t>(at + 1);
    GUI_CreateTextSelectPlate(&o.icon_select, ICON_SELECT_X, static_cast<uint16_t>(Display.metrics.header_height + 4),
                              ICON_SELECT_W, Display.metrics.line_height, &Display.label[LABEL_TEXTSEL], choose_icon,
                              icon_value, nullptr);
    char path[PATH_SIZE];
    strlcpy(s.preview, icon_entry_path(path, s.selected), sizeof s.preview);
    if (!fexists(s.preview)) strlcpy(s.preview, NO_ICON, sizeof s.preview);
    GUI_CreateImageOffset(&o.preview, ICON_PREVIEW_X, ICON_PREVIEW_Y, PREVIEW_W, PREVIEW_H, 0, 0, s.preview, nullptr,
                          nullptr);
    GUI_SetSelected(&o.icon_select.header);
}

void show_file_list() {
    LoadSaveObjs &o = objs();
    LoadSaveState &s = state();
    int entries = 0;
    s.selected = 0;
    if (lists_models()) {
        s.models = static_cast<uint8_t>(count_models());
        entries = s.models;
        const int current = CONFIG_GetCurrentModel();
        if (load_save == LOADSAVE_LOAD_MODEL && current >= 1 && current <= entries)
            s.selected = static_cast<int16_t>(current - 1);
    } else {
        list_folder(load_save == LOADSAVE_TEMPLATE ? TEMPLATE_DIR : LAYOUT_DIR, INI_SUFFIX);
        entries = s.files;
        if (load_save == LOADSAVE_LAYOUT) {
            const int16_t at = index_of_file(DEFAULT_LAYOUT);
            if (at >= 0) s.selected = at;
            const int room = MAX_ENTRIES - s.files;
            const int models = count_models();
            s.models = static_cast<uint8_t>(models < room ? models : room);
            entries += s.models;
        }
    }
    s.entries = static_cast<uint8_t>(entries > MAX_ENTRIES ? MAX_ENTRIES : entries);
    const int top = Display.metrics.header_height;
    // Models with their icon beside the list.
    const int width = lists_models() ? LCD_WIDTH - PREVIEW_W : LCD_WIDTH;
    GUI_CreateListBoxPlateText(&o.list, 0, static_cast<uint16_t>(top), static_cast<uint16_t>(width),
                               static_cast<uint16_t>(LCD_HEIGHT - top), s.entries, s.entries ? s.selected : -1,
                               &Display.label[LABEL_DEFAULT], LISTBOX_KEYS_UPDOWN, entry_text, select_entry,
                               activate_entry, nullptr);
    if (lists_models()) {
        s.preview[0] = 0;
        GUI_CreateImageOffset(&o.preview, static_cast<uint16_t>(width),
                              static_cast<uint16_t>(top + (LCD_HEIGHT - top - PREVIEW_H) / 2), PREVIEW_W, PREVIEW_H, 0,
                              0, NO_ICON, nullptr, nullptr);
        if (s.entries) preview_model(model_of(s.selected));
    }
    GUI_SetSelected(&o.list.header);
}
}  // namespace

void MODELPage_ShowLoadSave(uint8_t kind, void (*return_page_init)(int8_t arg)) {
    load_save = kind < LOADSAVE_LAST ? kind : uint8_t{LOADSAVE_LOAD_MODEL};
    return_page = return_page_init;
    PAGE_StartSubPage(_tr(load_save == LOADSAVE_COPY_MODEL ? "Press ENT to copy to" : "Press ENT to load"),
                      loadsave_buttons);
    memset(&objs(), 0, sizeof objs());
    memset(&state(), 0, sizeof state());
    if (load_save == LOADSAVE_ICON)
        show_icon_list();
    else
        show_file_list();
}
