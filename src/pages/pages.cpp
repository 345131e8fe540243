/*
 * Runs one screen at a time from a constant table that holds each page's init, event and exit
 * functions and its title. PAGE_ChangeByID is the way from one page to the next: the old page's
 * exit, then the removal of its callbacks and objects, then zeroed storage, then the new page's
 * init. Button events arrive in one hook, which offers them to the quick pages first and then to
 * the callback the page has set. The modal flag, the current id and the header record are shared
 * by the whole file, and PAGE_Init must run before the rest. The other functions are work that
 * pages share, such as the header, title lookup and saving a channel's mixers.
 */
#include "pages/pages.h"

#include <string.h>
#include <strings.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "core/music.h"
#include "host/host.h"
#include "mixer/mixer.h"
#include "pages/page_table.h"
#include "protocol/protocol.h"

// Holds the objects of the page now shown. Every successful page change zeroes it, so nothing a
// page keeps here survives into the next one.
PageObjectArea gui_objs;
// PAGE_ChangeByID does not zero this or subpagemem, so an init cannot count on finding zeros in
// them.
alignas(PAGE_AREA_ALIGN) unsigned char pagemem[PAGE_MEM_SIZE];
alignas(PAGE_AREA_ALIGN) unsigned char subpagemem[PAGE_SUBMEM_SIZE];
LabelDesc labelDesc;

namespace {
struct PageDef {
    void (*init)(int8_t arg);
    void (*event)(void);
    void (*exit)(void);
    const char *title;  // translated where shown (the main page's is never shown)
};

// The row's index is the page id, so rows must stand in the order of the PAGEID values. The
// assertion below checks only their number, not their order. Titles stay untranslated here, which
// keeps PAGE_FindByTitle independent of the language.
constexpr PageDef page_table[] = {
    {PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit, "Main page"},
    {PAGE_MenuInit, nullptr, PAGE_MenuExit, ""},
    {PAGE_ReverseInit, nullptr, nullptr, _tr_noop("Reverse")},
    {PAGE_DrExpInit, PAGE_DrExpCurvesEvent, nullptr, _tr_noop("D/R & Exp")},
    {PAGE_SubtrimInit, nullptr, nullptr, _tr_noop("Subtrim")},
    {PAGE_TravelAdjInit, nullptr, PAGE_TravelAdjExit, _tr_noop("Travel adjust")},
    {PAGE_ThroCurvesInit, PAGE_CurvesEvent, nullptr, _tr_noop("Throttle curves")},
    {PAGE_PitCurvesInit, PAGE_CurvesEvent, nullptr, _tr_noop("Pitch curves")},
    {PAGE_ThroHoldInit, nullptr, nullptr, _tr_noop("Throttle hold")},
    {PAGE_GyroSenseInit, nullptr, nullptr, _tr_noop("Gyro sense")},
    {PAGE_SwashInit, nullptr, nullptr, _tr_noop("Swash")},
    {PAGE_FailSafeInit, nullptr, nullptr, _tr_noop("Fail-safe")},
    {PAGE_SwitchAssignInit, nullptr, nullptr, _tr_noop("Switch assignment")},
    {PAGE_MixerInit, PAGE_MixerEvent, PAGE_MixerExit, _tr_noop("Mixer")},
    {PAGE_ModelInit, PAGE_ModelEvent, PAGE_ModelExit, _tr_noop("Model setup")},
    {PAGE_TimerInit, PAGE_TimerEvent, PAGE_TimerExit, _tr_noop("Timers")},
    {PAGE_SetTimerInit, nullptr, nullptr, _tr_noop("Set permanent timer")},
    {PAGE_TelemconfigInit, PAGE_TelemconfigEvent, PAGE_TelemconfigExit, _tr_noop("Telemetry config")},
    {PAGE_TrimInit, PAGE_TrimEvent, PAGE_TrimExit, _tr_noop("Trims")},
    {PAGE_DatalogInit, PAGE_DatalogEvent, PAGE_DatalogExit, _tr_noop("Datalog")},
    {PAGE_MainLayoutInit, PAGE_MainLayoutEvent, PAGE_MainLayoutExit, _tr_noop("Main page config")},
    {PAGE_TxConfigureInit, PAGE_TxConfigureEvent, PAGE_TxConfigureExit, _tr_noop("Transmitter config")},
    {PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr, _tr_noop("Telemetry monitor")},
    {PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit, _tr_noop("Channel monitor")},
    {PAGE_RangeInit, nullptr, PAGE_RangeExit, _tr_noop("Range Test")},
    {PAGE_ScannerInit, PAGE_ScannerEvent, PAGE_ScannerExit, _tr_noop("Scanner")},
    {PAGE_AboutInit, nullptr, nullptr, _tr_noop("About Orvane")},
    {PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit, _tr_noop("USB")},
    {PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit, _tr_noop("Welcome")},
};
static_assert(LCD_WIDTH == HOST_LCD_WIDTH && LCD_HEIGHT == HOST_LCD_HEIGHT, "pages lay out the host's screen");
static_assert(sizeof page_table / sizeof page_table[0] == PAGEID_LAST, "one row per page id");

constexpr uint8_t PAGE_BUTTON_EVENTS = BUTTON_EV_PRESS | BUTTON_EV_RELEASE | BUTTON_EV_LONGPRESS | BUTTON_EV_PRIORITY;
// Position 0 is the main page and position n is Model.quickpage[n - 1].
constexpr int NUM_QUICK_POSITIONS = NUM_QUICKPAGES + 1;  // the main page, then the quick pages

uint8_t cur_page;
bool page_open;  // the current page's init has run (its exit is due)
// While this is nonzero PAGE_ChangeByID refuses every change, whoever asks for it.
uint8_t modal;
PageActionCallback ActionCB;
// Set by the main page and cleared by the menu; other pages leave it alone. A page reached from
// the main page therefore keeps the quick page keys, and one opened from the menu does not have
// them.
uint8_t quick_page_enabled;
GuiLabel headerLabel;
ButtonHook page_hook;

// In front of the toolkit's navigation: quick pages, then the page's own callback.
unsigned page_buttons(uint32_t buttons, uint8_t flags, void *data) {
    // An open toolkit dialog gets its buttons untouched: 0 means not taken here.
    if (GUI_IsModal()) return 0;
    if (quick_page_enabled && PAGE_QuickPage(buttons, flags)) return 1;
    return ActionCB ? ActionCB(buttons, flags, data) : 0;
}

// Leaves out the main page and the menu, whose ids lie below PAGEID_REVERSE, and ids beyond the
// table, so a stored value is checked before it is used as an index.
bool quick_page_usable(uint8_t id) { return id >= PAGEID_REVERSE && id < PAGEID_LAST; }
}  // namespace

void PAGE_Init(void) {
    cur_page = PAGEID_MAIN;
    // With this false the first page change runs no exit, since no page has been started yet.
    page_open = false;
    modal = 0;
    PAGE_RemoveAllObjects();
    ActionCB = nullptr;
    BUTTON_RegisterCallback(&page_hook, BUTTON_NAVIGATION, PAGE_BUTTON_EVENTS, page_buttons, nullptr);
    // Set before the first page is shown, which may already use it.
    labelDesc = LabelDesc{};
    labelDesc.font = Display.label[LABEL_DEFAULT].font;
    labelDesc.style = LABEL_STYLE_LEFT;
    labelDesc.font_color = labelDesc.fill_color = labelDesc.outline_color = 0xffff;
    PAGE_ChangeByID(PAGEID_SPLASH, 0);
}

// Returns 0 and changes nothing when the id is out of range or something modal is open; 1 means
// the new page's init was called.
int PAGE_ChangeByID(uint8_t id, int8_t arg) {
    if (id >= PAGEID_LAST || modal || GUI_IsModal()) return 0;
    // Must come before cur_page is set, because PAGE_Exit looks up the exit function by cur_page.
    PAGE_Exit();
    cur_page = id;
    // PAGE_RemoveAllObjects makes this call too, but returns before it when there are no objects.
    BUTTON_InterruptLongPress();
    const PageDef &page = page_table[id];
    if (page.init == PAGE_MainInit)
        quick_page_enabled = 1;
    else if (page.init == PAGE_MenuInit)
        quick_page_enabled = 0;
    // Callbacks of the page left behind would act on the new page's storage.
    ActionCB = nullptr;
    GUI_SelectionNotify(nullptr);
    PAGE_RemoveAllObjects();
    memset(&gui_objs, 0, sizeof gui_objs);  // also after a page that showed nothing
    // Set ahead of init, so that a page change made from inside init still runs this page's exit.
    page_open = true;
    page.init(arg);
    return 1;
}

void PAGE_Event(void) {
    if (page_open && page_table[cur_page].event) page_table[cur_page].event();
}

void PAGE_Exit(void) {
    if (page_open && page_table[cur_page].exit) page_table[cur_page].exit();
}

void PAGE_RemoveAllObjects(void) {
    if (GUI_IsEmpty()) return;
    GUI_RemoveAllObjects();
    memset(&gui_objs, 0, sizeof gui_objs);
    BUTTON_InterruptLongPress();
}

// Returns the previous value, so that a caller can put it back afterwards.
uint8_t PAGE_SetModal(uint8_t on) {
    const uint8_t before = modal;
    modal = on;
    return before;
}

uint8_t PAGE_GetModal(void) { return modal; }
void PAGE_SetActionCB(PageActionCallback cb) { ActionCB = cb; }
uint8_t PAGE_GetID(void) { return cur_page; }

const char *PAGE_GetName(unsigned id) {
    if (id <= PAGEID_MENU) return _tr("None");
    return id < PAGEID_LAST ? _tr(page_table[id].title) : "";
}

const char *PAGE_GetTitle(unsigned id) { return id < PAGEID_LAST ? page_table[id].title : nullptr; }

// Compares without regard to case. An unknown name gives 0, which is also the id of the main page.
uint8_t PAGE_FindByTitle(const char *name) {
    for (uint8_t id = 0; id < PAGEID_LAST; id++)
        if (strcasecmp(name, page_table[id].title) == 0) return id;
    return 0;
}

uint8_t PAGE_GetStartPage(void) { return PAGEID_MENU; }
uint8_t PAGE_GetNumPages(void) { return PAGEID_LAST; }

// Standard mixer mode hides only the mixer page; any other mode hides the block from
// PAGEID_REVERSE to PAGEID_SWITCHASSIGN. The splash page is refused in both.
bool PAGE_IsValid(unsigned id) {
    if (id >= PAGEID_SPLASH) return false;
    if (Model.mixer_mode == MIXER_STANDARD) return id != PAGEID_MIXER;
    return id < PAGEID_REVERSE || id > PAGEID_SWITCHASSIGN;
}

// ---- Quick pages ---------------------------------------------------------------------------------

void PAGE_ChangeQuick(int dir) {
    // A current page that is not among the quick pages counts as position 0, as if the step began
    // at the main page.
    int pos = 0;
    for (int i = 0; i < NUM_QUICKPAGES; i++) {
        if (quick_page_usable(Model.quickpage[i]) && Model.quickpage[i] == cur_page) {
            pos = i + 1;
            break;
        }
    }
    // Going back is done by adding one less than the number of positions, which keeps the
    // remainder from going negative. With 5 positions the step is 4: from 0 it gives 4, and from 3
    // it gives 7 % 5 = 2.
    const int step = dir > 0 ? 1 : NUM_QUICK_POSITIONS - 1;
    do {
        // Unusable entries are passed over. The loop ends because position 0 always stops it, so
        // with no usable entry the main page is opened.
        pos = (pos + step) % NUM_QUICK_POSITIONS;
    } while (pos && !quick_page_usable(Model.quickpage[pos - 1]));
    if (pos)
        PAGE_ChangeByID(Model.quickpage[pos - 1], 0);
    else
        PAGE_ChangeByID(PAGEID_MAIN, 0);
}

unsigned PAGE_QuickPage(uint32_t buttons, uint8_t flags) {
    // Short presses go on to the page's own callback.
    if (!(flags & BUTTON_EV_LONGPRESS)) return 0;
    if (buttons & BUTTON_MASK(BUT_UP)) {
        PAGE_ChangeQuick(1);
        return 1;
    }
    if (buttons & BUTTON_MASK(BUT_DOWN)) {
        PAGE_ChangeQuick(-1);
        return 1;
    }
    return 0;
}

// ---- Header --------------------------------------------------------------------------------------

void PAGE_ShowHeader(const char *title) {
    PAGE_ShowHeaderWithHeight(title, Display.label[LABEL_DEFAULT].font, LCD_WIDTH, Display.metrics.header_height);
}

LabelDesc PAGE_HeaderDesc(uint8_t font) {
    LabelDesc desc{};
    desc.font = font;
    desc.style = LABEL_STYLE_UNDERLINE;
    desc.font_color = 0xffff;
    desc.fill_color = 0;
    desc.outline_color = 1;
    return desc;
}

void PAGE_ShowHeaderWithHeight(const char *title, uint8_t font, uint16_t w, uint16_t h) {
    const LabelDesc desc = PAGE_HeaderDesc(font);
    // A second header on the same page replaces the first (one record cannot be listed twice).
    if (headerLabel.header.flags & OBJ_USED) GUI_RemoveObj(&headerLabel.header);
    GUI_CreateLabelBox(&headerLabel, 0, 0, w, h, &desc, nullptr, nullptr, title);
}

void PAGE_RedrawHeader(void) {
    if (!(headerLabel.header.flags & OBJ_USED)) return;
    // The header clears its whole box: what the page put over it is drawn again after it.
    const GuiBox &h = headerLabel.header.box;
    // The walk starts at the header, so objects listed before it are not redrawn. The header lies
    // at (0, 0), so comparing left and top edges is enough: with a height of 12, an object at y =
    // 11 is redrawn and one at y = 12 is not.
    for (GuiObject *o = &headerLabel.header; o; o = o->next)
        if (o->box.x < h.x + h.width && o->box.y < h.y + h.height) _GUI_Redraw(o);
}

void PAGE_ShowHeader_ExitOnly(void) {}
void PAGE_ShowHeader_SetLabel(void) {}
void PAGE_RemoveHeader(void) {}

// ---- Shared page work ----------------------------------------------------------------------------

int PAGE_TelemStateCheck(char *buffer, size_t size) {
    const int state = PROTOCOL_GetTelemetryState();
    if (state > 0) return 1;
    tfp_snprintf(buffer, static_cast<int>(size), "%s\n%s", _tr("Telemetry"),
                 state < 0 ? _tr("is not supported") : _tr("is turned off"));
    return 0;
}

// Replaces all mixers of one channel, with its limit and template. Both refusals come before the
// first write, so a return of 0 leaves the model as it was.
int PAGE_SaveMixerSetup(const MixerSetup *setup) {
    const unsigned channel = setup->channel;
    const unsigned count = setup->num_mixers < PAGE_SETUP_MIXERS ? setup->num_mixers : PAGE_SETUP_MIXERS;
    if (channel >= NUM_CHANNELS) return 0;
    // Counts the mixers in use on other channels only, since this channel's own are about to be
    // replaced. If the others leave room for 2, a setup of 3 is refused even when the channel
    // holds 3 now.
    unsigned others = 0;
    for (const Mixer &m : Model.mixers)
        if (m.src && m.dest != channel) others++;
    if (others + count > NUM_MIXERS) return 0;

    MIXER_SetLimit(channel, &setup->limit);
    MIXER_SetTemplate(channel, setup->template_kind);
    // Works on a copy because setup is const and each mixer's dest is forced to the channel being
    // saved.
    Mixer mixers[PAGE_SETUP_MIXERS];
    for (unsigned k = 0; k < count; k++) {
        mixers[k] = setup->mixer[k];
        mixers[k].dest = static_cast<uint8_t>(channel);
    }
    if (count) {
        MIXER_SetMixers(mixers, count);
    } else {
        // Nothing to replace them with: the channel's old mixers go.
        for (Mixer &m : Model.mixers)
            if (m.src && m.dest == channel) m.src = 0;
        MIXER_SetMixers(nullptr, 0);
    }
    MUSIC_Play(MUSIC_SAVING);
    BUTTON_InterruptLongPress();
    return 1;
}

// Restarts the range page in place, without the object removal and modal check of PAGE_ChangeByID;
// on any other page it does nothing.
void PAGE_Test(void) {
    if (cur_page != PAGEID_RANGE || !page_open) return;
    PAGE_RangeExit();
    PAGE_RangeInit(0);
}
