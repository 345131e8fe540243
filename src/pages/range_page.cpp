/*
 * Lowers the model's transmit power while a range test runs and puts it back afterwards. The init
 * records whether a test is possible, Enter flips the test through RANGE_test, and a change of
 * state builds the screen again so that range_text prints the new one. The exit stops a running
 * test, so that the reduced power does not stay in the model once the page is left.
 */
#include "pages/range_page.h"

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/label.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "protocol/protocol.h"

namespace {
struct RangeObjs {
    GuiLabel text;
};
struct RangeState {
    uint32_t running;
    TxPower saved_power;  // the model's power while the test runs
    uint8_t possible;
};

RangeObjs &objs() { return PAGE_Objects<RangeObjs>(); }
RangeState &state() { return PAGE_Mem<RangeState>(); }

const char *power_name(unsigned power) { return power < TXPOWER_LAST ? _tr(RADIO_TX_POWER_VAL[power]) : ""; }

const char *range_text(GuiObject *, const void *) {
    const RangeState &st = state();
    if (!st.possible) return _tr("No range test possible.");
    if (!st.running) return _tr("Press ENT to start test.");
    tfp_snprintf(tempstring, sizeof tempstring, "%s %s\n%s %s\n%s", _tr("Power reduced to"), power_name(Model.tx_power),
                 _tr("from"), power_name(st.saved_power), _tr("Press ENT to stop test."));
    return tempstring;
}

unsigned range_buttons(uint32_t buttons, uint8_t flags, void *) {
    // Releases are taken without effect, so that only a press or a long press acts.
    if (!(flags & (BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS))) return 1;
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, MENU_MAIN);
        return 1;
    }
    if ((buttons & BUTTON_MASK(BUT_ENTER)) && state().possible) {
        // A held Enter repeats its long press: the test toggles on the first event only.
        if (flags & BUTTON_EV_PRESS) RANGE_test(!state().running);
        return 1;
    }
    return 0;
}

void show(void) {
    PAGE_StartPage(_tr("Range Test"), range_buttons);
    GUI_CreateLabelBox(&objs().text, 0, 15, LCD_WIDTH, 49, &Display.label[LABEL_DEFAULT], range_text, nullptr,
                       nullptr);
}
}  // namespace

void PAGE_RangeInit(int8_t) {
    RangeState &st = state();
    st.running = 0;
    st.saved_power = Model.tx_power;
    // The test needs a level to drop from: a model already at 100uW has none.
    st.possible = PROTOCOL_HasPowerAmp(Model.protocol) && Model.tx_power > TXPOWER_100uW;
    show();
}

void RANGE_test(uint8_t on) {
    // The state lives in the page memory, which is the range test's only while its page shows.
    if (PAGE_GetID() != PAGEID_RANGE) return;
    RangeState &st = state();
    // A second start while the test runs would store the reduced 100uW as saved_power and lose the
    // model's own level, so a call that changes nothing ends here.
    if (!st.possible || (on != 0) == (st.running != 0)) return;
    if (on) {
        st.saved_power = Model.tx_power;
        Model.tx_power = TXPOWER_100uW;
    } else {
        Model.tx_power = st.saved_power;
    }
    st.running = on != 0;
    show();
}

void PAGE_RangeExit(void) { RANGE_test(0); }
