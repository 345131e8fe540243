// The model page: the file actions (load, copy, template, reset) and the model's identity and
// radio settings, one row each in a scrolling list.
#include "pages/model_page.h"

#include <stdlib.h>
#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/button.h"
#include "gui/keyboard.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "host/stubs.h"
#include "mixer/mixer_standard.h"
#include "pages/dialogs.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "protocol/protocol.h"

namespace {
enum ModelRow : uint8_t {
    ROW_FILE,
    ROW_NAME,
    ROW_ICON,
    ROW_TYPE,
    ROW_POWER,
    ROW_PPMIN,
    ROW_PROTOCOL,  // the protocol and its Bind (or Re-Init) button, without a label
    ROW_FIXED_ID,
    ROW_CHANNELS,
    ROW_MIXER_MODE,
    ROW_COUNT,
};

constexpr int VALUE_X = 63, VALUE_W = 60;
constexpr int PROTOCOL_W = 76, BIND_X = 79, BIND_W = 44;
constexpr int BUTTON_MARGIN = 4;  // a button's text keeps clear of its rounded frame
constexpr int NAME_MAX = 20;
constexpr int32_t FIXED_ID_MAX = 999999;

enum FileAction : uint8_t { FILE_LOAD, FILE_COPY, FILE_TEMPLATE, FILE_RESET, FILE_LAST };
constexpr const char *file_actions[FILE_LAST] = {_tr_noop("Load..."), _tr_noop("Copy To..."), _tr_noop("Template.."),
                                                 _tr_noop("Reset")};
constexpr uint8_t file_lists[FILE_RESET] = {LOADSAVE_LOAD_MODEL, LOADSAVE_COPY_MODEL, LOADSAVE_TEMPLATE};
constexpr const char *type_names[MODELTYPE_LAST] = {_tr_noop("Heli"), _tr_noop("Plane"), _tr_noop("Multi")};
constexpr const char *ppm_modes[] = {_tr_noop("None"), _tr_noop("Channel"), _tr_noop("Stick"), _tr_noop("Extend")};
constexpr int PPM_MODES = sizeof ppm_modes / sizeof ppm_modes[0];

struct ModelObjs {
    GuiScrollable list;
    PageLabelRow rows[PAGE_LIST_ROWS];
    GuiKeyboard keyboard;
};
struct ModelState {
    uint8_t file_action;  // FileAction
    uint8_t last_power;   // kept while protocols without an amplifier show "Default"
    char text[MODEL_NAME_SIZE];  // what the keyboard edits: the name, or the digits of the fixed id
};
static_assert(MODEL_NAME_SIZE > NAME_MAX && MODEL_NAME_SIZE > 10, "the keyboard's text fits a name or a 32-bit id");

// The row the page returns to, and whether the keyboard was confirmed.
uint16_t current_selected;
int32_t callback_result;
// Whether the page area holds the list (not a screen opened over the page, with its own storage).
bool list_shown;

ModelObjs &objs() { return PAGE_Objects<ModelObjs>(); }
ModelState &state() { return PAGE_Mem<ModelState>(); }

bool used(const GuiObject &obj) { return obj.flags & OBJ_USED; }

// ---- Rows and their state ------------------------------------------------------------------------

GuiTextSelect *row_selector(int row) {
    GuiObject *obj = GUI_GetScrollableObj(&objs().list, row, 0);
    return obj && obj->type == TypeTextSelect ? reinterpret_cast<GuiTextSelect *>(obj) : nullptr;
}

// What a row can do depends on the model: the swash only for a helicopter, the PPM settings only
// with a PPM input, the options only for a protocol that has some, the power only with an amplifier.
void set_row_state(int row, GuiTextSelect *sel) {
    switch (row) {
    case ROW_TYPE: GUI_TextSelectEnablePress(sel, Model.type == MODELTYPE_HELI); break;
    case ROW_POWER: GUI_TextSelectEnable(sel, PROTOCOL_HasPowerAmp(Model.protocol)); break;
    case ROW_PPMIN: GUI_TextSelectEnablePress(sel, Model.ppmin_mode != PPM_IN_NONE); break;
    case ROW_PROTOCOL: GUI_TextSelectEnablePress(sel, PROTOCOL_GetOptions() != nullptr); break;
    case ROW_MIXER_MODE:
        GUI_TextSelectEnable(sel, Model.type == MODELTYPE_HELI || Model.mixer_mode == MIXER_STANDARD);
        break;
    default: break;
    }
}

// After a change that concerns another row: that row, when it is in view, shows it.
void refresh_row(int row) {
    GuiTextSelect *sel = row_selector(row);
    if (!sel) return;
    set_row_state(row, sel);
    _GUI_Redraw(&sel->header);
    if (row == ROW_PROTOCOL) {
        GuiObject *bind = GUI_GetScrollableObj(&objs().list, row, 1);
        if (bind) _GUI_Redraw(bind);
    }
}

// Before a screen over the page opens: the row to come back to.
void remember_row() {
    if (!list_shown) return;
    current_selected = GUI_ScrollableGetObjRowOffset(&objs().list, objSELECTED);
    list_shown = false;
}

uint8_t step(uint8_t value, int max, int8_t dir, uint8_t *changed) {
    return static_cast<uint8_t>(GUI_TextSelectHelper(value, 0, max, dir, 1, 1, changed));
}

// A button's text, cut to fit the button.
const char *fit_button(GuiObject *obj, const char *text) {
    const GuiButton *b = reinterpret_cast<const GuiButton *>(obj);
    return PAGE_FitText(tempstring, sizeof tempstring, text, b->desc.font, obj->box.width - BUTTON_MARGIN);
}

// ---- File ----------------------------------------------------------------------------------------

const char *file_value(GuiObject *, int8_t dir, void *) {
    ModelState &s = state();
    s.file_action = step(s.file_action, FILE_LAST - 1, dir, nullptr);
    return _tr(file_actions[s.file_action]);
}

void file_press(GuiObject *, void *) {
    const uint8_t action = state().file_action;
    remember_row();
    if (action < FILE_RESET) {
        MODELPage_ShowLoadSave(file_lists[action], PAGE_ModelInit);
        return;
    }
    CONFIG_ResetModel();
    CONFIG_SaveModelIfNeeded();
    PAGE_ModelInit(-1);
}

// ---- Name, icon, fixed id (through the keyboard or a list) ---------------------------------------

const char *name_text(GuiObject *obj, const void *) { return fit_button(obj, Model.name); }

void keyboard_done(GuiObject *obj, int32_t *result) {
    const bool confirmed = result && *result > 0;
    ModelState &s = state();
    if (confirmed && obj == &objs().keyboard.header) {
        if (objs().keyboard.layout == KEYBOARD_DIGITS) {
            const unsigned long id = strtoul(s.text, nullptr, 10);
            Model.fixed_id = static_cast<uint32_t>(id > UINT32_MAX ? UINT32_MAX : id);
        } else {
            strlcpy(Model.name, s.text, MODEL_NAME_SIZE);
            CONFIG_SaveModelIfNeeded();
        }
    }
    GUI_RemoveObj(obj);
    PAGE_ModelInit(-1);
}

void open_keyboard(uint32_t layout, int32_t max) {
    remember_row();
    list_shown = true;  // the keyboard is laid over the list, which stays
    callback_result = 0;
    GUI_CreateKeyboard(&objs().keyboard, layout, state().text, max, keyboard_done, &callback_result);
}

void name_press(GuiObject *, const void *) {
    strlcpy(state().text, Model.name, MODEL_NAME_SIZE);
    open_keyboard(KEYBOARD_LETTERS, NAME_MAX);
}

const char *icon_text(GuiObject *obj, const void *) {
    if (!Model.icon[0]) return fit_button(obj, _tr("Default"));
    // The file's name alone, without its folder and extension.
    char name[MODEL_ICON_SIZE];
    memcpy(name, Model.icon, MODEL_ICON_SIZE - 1);
    name[MODEL_ICON_SIZE - 1] = 0;
    const char *slash = strrchr(name, '/');
    char *base = slash ? name + (slash - name) + 1 : name;
    char *dot = strrchr(base, '.');
    if (dot) *dot = 0;
    return fit_button(obj, base);
}

void icon_press(GuiObject *, const void *) {
    remember_row();
    MODELPage_ShowLoadSave(LOADSAVE_ICON, PAGE_ModelInit);
}

const char *fixed_id_text(GuiObject *obj, const void *) {
    if (!Model.fixed_id) return fit_button(obj, _tr("None"));
    char id[12];
    tfp_snprintf(id, sizeof id, "%u", static_cast<unsigned>(Model.fixed_id));
    return fit_button(obj, id);
}

void fixed_id_press(GuiObject *, const void *) {
    // Without a fixed id the protocol's own id is offered, to keep or to change.
    const uint32_t id = Model.fixed_id ? Model.fixed_id : PROTOCOL_CurrentID();
    ModelState &s = state();
    s.text[0] = 0;
    if (id) tfp_snprintf(s.text, sizeof s.text, "%u", static_cast<unsigned>(id));
    open_keyboard(KEYBOARD_DIGITS, FIXED_ID_MAX);
}

// ---- Model type, power, PPM input ----------------------------------------------------------------

const char *type_value(GuiObject *, int8_t dir, void *) {
    uint8_t changed = 0;
    Model.type = static_cast<ModelType>(step(Model.type, MODELTYPE_LAST - 1, dir, &changed));
    if (changed) {
        // The standard mixer is a helicopter's.
        if (Model.type != MODELTYPE_HELI) Model.mixer_mode = MIXER_ADVANCED;
        refresh_row(ROW_TYPE);
        refresh_row(ROW_MIXER_MODE);
    }
    return _tr(type_names[Model.type < MODELTYPE_LAST ? Model.type : MODELTYPE_HELI]);
}

void type_press(GuiObject *, void *) {
    if (Model.type != MODELTYPE_HELI) return;
    remember_row();
    MODELPAGE_Config();
}

const char *power_value(GuiObject *, int8_t dir, void *) {
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) return _tr("Default");
    uint8_t changed = 0;
    Model.tx_power = static_cast<TxPower>(step(Model.tx_power, TXPOWER_LAST - 1, dir, &changed));
    if (changed) state().last_power = Model.tx_power;
    return _tr(RADIO_TX_POWER_VAL[Model.tx_power < TXPOWER_LAST ? Model.tx_power : TXPOWER_150mW]);
}

void set_ppm_mode(uint8_t mode) {
    const uint8_t before = Model.ppmin_mode;
    Model.ppmin_mode = mode & 3;
    if (mode == PPM_IN_CHANNEL || mode == PPM_IN_STICK) {
        for (int8_t &map : Model.ppm_map) map = -1;
        // "channel": PPM input i replaces output channel i; "stick": inputs 1-4 the four sticks.
        const int n = mode == PPM_IN_STICK ? 4 : Model.num_channels < MAX_PPM_IN_CHANNELS ? Model.num_channels
                                                                                         : MAX_PPM_IN_CHANNELS;
        for (int i = 0; i < n; i++) Model.ppm_map[i] = static_cast<int8_t>(mode == PPM_IN_STICK ? i + 1 : i);
    }
    if (before == PPM_IN_NONE && mode != PPM_IN_NONE) PPMin_Start();
    if (before != PPM_IN_NONE && mode == PPM_IN_NONE) PPMin_Stop();
}

const char *ppmin_value(GuiObject *obj, int8_t dir, void *) {
    uint8_t changed = 0;
    const uint8_t mode = step(Model.ppmin_mode, PPM_MODES - 1, dir, &changed);
    if (changed) {
        set_ppm_mode(mode);
        set_row_state(ROW_PPMIN, reinterpret_cast<GuiTextSelect *>(obj));
    }
    return _tr(ppm_modes[Model.ppmin_mode]);
}

void ppmin_press(GuiObject *, void *) {
    if (Model.ppmin_mode == PPM_IN_NONE) return;
    remember_row();
    MODELTRAIN_Config();
}

// ---- Protocol ------------------------------------------------------------------------------------

const char *protocol_value(GuiObject *, int8_t dir, void *) {
    uint8_t changed = 0;
    const uint8_t protocol = step(Model.protocol, PROTOCOL_COUNT - 1, dir, &changed);
    if (changed) {
        PROTOCOL_ChangeProtocol(protocol);
        if (PROTOCOL_HasPowerAmp(protocol)) Model.tx_power = static_cast<TxPower>(state().last_power);
        refresh_row(ROW_PROTOCOL);
        refresh_row(ROW_POWER);
        refresh_row(ROW_CHANNELS);
    }
    return PROTOCOL_DisplayName(Model.protocol, tempstring, sizeof tempstring);
}

void protocol_press(GuiObject *, void *) {
    if (!PROTOCOL_GetOptions()) return;
    remember_row();
    MODELPROTO_Config();
}

const char *bind_text(GuiObject *, const void *) { return PROTOCOL_AutoBindEnabled() ? _tr("Re-Init") : _tr("Bind"); }

void bind_press(GuiObject *, const void *) {
    if (PROTOCOL_AutoBindEnabled())
        PROTOCOL_Init(0);
    else
        PROTOCOL_Bind();
}

// ---- Channels, mixer mode ------------------------------------------------------------------------

const char *channels_value(GuiObject *, int8_t dir, void *) {
    Model.num_channels =
        static_cast<uint8_t>(GUI_TextSelectHelper(Model.num_channels, 1, PROTOCOL_NumChannels(), dir, 1, 1));
    tfp_snprintf(tempstring, sizeof tempstring, "%d", Model.num_channels);
    return tempstring;
}

void to_standard_mode(GuiObject *obj) {
    if (Model.type != MODELTYPE_HELI) return;
    if (!STDMIXER_ValidateTraditionModel()) {
        PAGE_ShowInvalidStandardMixerDialog(obj);
        return;
    }
    Model.mixer_mode = MIXER_STANDARD;
    STDMIXER_SetChannelOrderByProtocol();
    // The slots as this model's mixers have them, not as the last standard model left them.
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

const char *mixer_mode_value(GuiObject *obj, int8_t dir, void *) {
    uint8_t changed = 0;
    const uint8_t mode = step(Model.mixer_mode, MIXER_STANDARD, dir, &changed);
    if (changed && mode == MIXER_STANDARD)
        to_standard_mode(obj);
    else if (changed)
        Model.mixer_mode = MIXER_ADVANCED;
    return STDMIXER_ModeName(Model.mixer_mode);
}

// ---- The list ------------------------------------------------------------------------------------

// Each row but the protocol's: a label and a value selector (with its Enter action), or a label
// and a button.
struct RowDef {
    const char *label;
    GuiSelectValueCallback value;
    GuiSelectActionCallback press;
    GuiStringCallback button_text;
    GuiButtonCallback button_press;
};
constexpr RowDef row_defs[ROW_COUNT] = {
    {_tr_noop("File"), file_value, file_press, nullptr, nullptr},
    {_tr_noop("Model name"), nullptr, nullptr, name_text, name_press},
    {_tr_noop("Icon"), nullptr, nullptr, icon_text, icon_press},
    {_tr_noop("Model type"), type_value, type_press, nullptr, nullptr},
    {_tr_noop("Tx power"), power_value, nullptr, nullptr, nullptr},
    {_tr_noop("PPM In"), ppmin_value, ppmin_press, nullptr, nullptr},
    {nullptr, protocol_value, protocol_press, bind_text, bind_press},
    {_tr_noop("Fixed ID"), nullptr, nullptr, fixed_id_text, fixed_id_press},
    {_tr_noop("# Channels"), channels_value, nullptr, nullptr, nullptr},
    {_tr_noop("Mixer GUI"), mixer_mode_value, nullptr, nullptr, nullptr},
};

int model_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS || absrow < 0 || absrow >= ROW_COUNT) return 0;
    PageLabelRow *r = &objs().rows[relrow];
    const RowDef &d = row_defs[absrow];
    GuiObject *control;
    if (absrow == ROW_PROTOCOL) {
        // The protocol's selector and its button share the row, without a label.
        *r = PageLabelRow{};
        const uint16_t h = Display.metrics.line_height, top = static_cast<uint16_t>(y);
        control = GUI_CreateTextSelectPlate(&r->value, 0, top, PROTOCOL_W, h, &Display.label[LABEL_TEXTSEL], d.press,
                                            d.value, nullptr);
        GUI_CreateButtonPlateText(&r->button, BIND_X, top, BIND_W, h, &Display.label[LABEL_BUTTON], d.button_text,
                                  d.button_press, nullptr);
    } else if (d.button_press) {
        control = PAGE_CreateButtonRow(r, y, VALUE_X, VALUE_W, _tr(d.label), nullptr, d.button_text, d.button_press,
                                       nullptr);
    } else {
        control = PAGE_CreateLabelRow(r, y, VALUE_X, VALUE_W, _tr(d.label), nullptr, d.value, d.press, nullptr);
    }
    if (control->type == TypeTextSelect) set_row_state(absrow, reinterpret_cast<GuiTextSelect *>(control));
    return absrow == ROW_PROTOCOL ? 2 : 1;
}

// Column 0 is a row's control (the protocol row's selector), column 1 the protocol row's button.
GuiObject *model_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    PageLabelRow &r = objs().rows[relrow];
    if (col == 1) return used(r.value.header) && used(r.button.header) ? &r.button.header : nullptr;
    return used(r.value.header) ? &r.value.header : used(r.button.header) ? &r.button.header : nullptr;
}
}  // namespace

void PAGE_ModelInit(int8_t arg) {
    PAGE_StartPage(PAGE_GetName(PAGEID_MODEL), PAGE_ExitToMenu);
    ModelObjs &o = objs();
    memset(&o, 0, sizeof o);
    ModelState &s = state();
    memset(&s, 0, sizeof s);
    s.last_power = Model.tx_power;
    PAGE_CreateList(&o.list, ROW_COUNT, model_row, model_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&o.list, arg == -1 ? current_selected : 0));
    list_shown = true;
}

void PAGE_ModelEvent(void) {}

void PAGE_ModelExit(void) {
    remember_row();
    // A protocol chosen here (or a reset model) is stopped until started again: leaving the page
    // starts it, through the safety check, unless Bind did already.
    if (!(proto_state & PROTO_STATE_LOADED)) PROTOCOL_Init(0);
}
