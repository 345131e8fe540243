/*
 * Turns the numbers a record holds for telemetry values, timers, box sources and quick pages into
 * the names a model file uses, and page names back into numbers. Telemetry names follow the family
 * of Model.protocol, so that field must be set before they are asked for. Page names without a
 * match wait in a static table outside the record, which therefore has to be cleared on its own
 * when the record changes.
 */
#include "config/model_names.h"

#include "config/language.h"
#include "config/model.h"
#include "config/model_format.h"
#include "core/misc.h"
#include "mixer/inputs.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"
#include "telemetry/timer.h"

namespace {
// Telemetry names of the family of the model's own protocol: a model is read before its protocol
// is loaded, and written while a protocol without a fitted module leaves the record as it was.
const char *telemetry_name(char *buf, unsigned id, bool short_form) {
    char name[TELEM_STR_SIZE];
    const int n = static_cast<int>(id);
    const int family = PROTOCOL_TelemetryTypeOf(Model.protocol);
    strlcpy(buf, short_form ? TELEMETRY_ShortNameOf(name, family, n) : TELEMETRY_NameOf(name, family, n),
            MODEL_NAME_BUF);
    return buf;
}

constexpr int PAGE_NAME_SIZE = 24;
char kept_page_names[NUM_QUICKPAGES][PAGE_NAME_SIZE];

// Pages are named by their untranslated titles.
uint8_t page_by_name(const char *name) { return PAGE_FindByTitle(name); }
const char *page_name(uint8_t page) { return PAGE_GetTitle(page); }
}  // namespace

const char *CONFIG_TelemetryShortName(char *buf, unsigned id) { return telemetry_name(buf, id, true); }
const char *CONFIG_TelemetryName(char *buf, unsigned id) { return telemetry_name(buf, id, false); }

static_assert(TIMER_NAME_SIZE <= MODEL_NAME_BUF, "a timer name fits the model file's name buffers");
const char *CONFIG_TimerName(char *buf, unsigned timer) { return TIMER_Name(buf, static_cast<uint8_t>(timer)); }

const char *CONFIG_BoxSourceName(char *buf, unsigned src, bool real) {
    if (src >= 1 && src <= NUM_TIMERS) return CONFIG_TimerName(buf, src - 1);
    if (src > BOX_TELEMETRY && src <= BOX_TELEMETRY + NUM_TELEM_IDS) return CONFIG_TelemetryName(buf, src - BOX_TELEMETRY);
    // Box source 63 gives source 31. The lower bound is tested first, so the unsigned subtraction
    // cannot wrap for a small src; a number outside the range, 0 included, is named as source 0.
    const unsigned source = src >= BOX_SOURCE + SRC_CHANNEL_FIRST && src - BOX_SOURCE <= SRC_LAST ? src - BOX_SOURCE : 0;
    return real ? INPUT_SourceNameReal(buf, source) : INPUT_SourceName(buf, source);
}

void CONFIG_ReadQuickPage(unsigned slot, const char *name) {
    if (slot >= NUM_QUICKPAGES) return;
    const uint8_t page = page_by_name(name);
    if (page) {
        Model.quickpage[slot] = page;
        kept_page_names[slot][0] = 0;
    } else {
        strlcpy(kept_page_names[slot], name, PAGE_NAME_SIZE);
    }
}

const char *CONFIG_QuickPageName(unsigned slot) {
    if (slot >= NUM_QUICKPAGES) return nullptr;
    // A page number in the record wins over a kept name, which is returned only while the slot
    // holds 0.
    if (Model.quickpage[slot]) return page_name(Model.quickpage[slot]);
    return kept_page_names[slot][0] ? kept_page_names[slot] : nullptr;
}

void CONFIG_ClearQuickPageNames(void) {
    for (char *name : kept_page_names) name[0] = 0;
}
