// The model's mixing part: the mixer list kept in evaluation order, limits and templates.
#include <string.h>

#include "config/language.h"
#include "mixer/mixer.h"

namespace {
constexpr const char *template_names[MIXERTEMPLATE_LAST] = {
    _tr_noop("None"),    _tr_noop("Simple"),  _tr_noop("Expo&DR"), _tr_noop("Complex"),
    _tr_noop("Cyclic1"), _tr_noop("Cyclic2"), _tr_noop("Cyclic3"),
};

// Only "None" is translated.
constexpr const char *swash_names[SWASH_TYPE_LAST] = {_tr_noop("None"), "120", "120X", "140", "90"};

// Relies on the three cyclic kinds being consecutive, as apply_swash does when it turns a kind
// into an output index.
bool is_cyclic(unsigned kind) { return kind >= MIXERTEMPLATE_CYC1 && kind <= MIXERTEMPLATE_CYC3; }

// Mixers of channels without a template have nothing to act on, and cyclic channels are formed
// by the swash step.
bool keeps(const Mixer &m) {
    // The destination is checked before it indexes the templates below.
    if (!m.src || m.dest >= NUM_CHANNELS) return false;
    const unsigned kind = Model.templates[m.dest];
    return kind != MIXERTEMPLATE_NONE && !is_cyclic(kind);
}

// Slides the kept mixers down over the gaps without changing their order: keepers at 0, 2 and 5
// end up at 0, 1 and 2. As n never passes i, no unread entry is overwritten.
unsigned compact() {
    unsigned n = 0;
    for (unsigned i = 0; i < NUM_MIXERS; i++) {
        if (!keeps(Model.mixers[i])) continue;
        if (n != i) Model.mixers[n] = Model.mixers[i];
        n++;
    }
    // The cleared tail has source 0, the mark at which evaluation stops.
    memset(Model.mixers + n, 0, (NUM_MIXERS - n) * sizeof(Mixer));
    return n;
}

// Counts up to the first empty source, so it is right only for a list without gaps, as compact()
// leaves it.
unsigned used_mixers() {
    unsigned n = 0;
    while (n < NUM_MIXERS && Model.mixers[n].src) n++;
    return n;
}

// Destinations in ascending order, each destination's mixers in their own order (a stable sort).
void order() {
    const unsigned n = used_mixers();
    for (unsigned i = 1; i < n; i++) {
        const Mixer m = Model.mixers[i];
        unsigned j = i;
        // The strict comparison keeps equal destinations in place. Destinations 0, 2, 2, 1 become
        // 0, 1, 2, 2, with the two 2s as they were; their order matters because each mixer may
        // build on the value before it.
        for (; j > 0 && Model.mixers[j - 1].dest > m.dest; j--) Model.mixers[j] = Model.mixers[j - 1];
        Model.mixers[j] = m;
    }
}
}  // namespace

Mixer *MIXER_GetAllMixers(void) { return Model.mixers; }

unsigned MIXER_GetMixers(unsigned channel, Mixer *out, unsigned max) {
    unsigned count = 0;
    // Looks at the whole array rather than stopping at an empty source, so gaps do no harm here.
    for (const Mixer &m : Model.mixers) {
        if (count == max) break;
        if (m.src && m.dest == channel) out[count++] = m;
    }
    return count;
}

int MIXER_SetMixers(const Mixer *list, unsigned count) {
    if (!list) count = 0;
    if (count) {
        const unsigned channel = list[0].dest;
        unsigned others = 0;
        for (const Mixer &m : Model.mixers)
            if (m.src && m.dest != channel) others++;
        // Refusal comes before the first write, so a list that does not fit leaves the model as it
        // was.
        if (count + others > NUM_MIXERS) return 0;
        // Clearing the source makes compact() drop the entry. Were list to point into
        // Model.mixers, this would wipe its sources before they are copied.
        for (Mixer &m : Model.mixers)
            if (m.src && m.dest == channel) m.src = 0;
    }
    unsigned n = compact();
    for (unsigned k = 0; k < count && n < NUM_MIXERS; k++) {
        Mixer m = list[k];
        // A fixed curve needs no input, but an empty source would end the list.
        if (!m.src && m.curve.type == CURVE_FIXED) m.src = 1;
        if (!m.src || m.dest >= NUM_CHANNELS) continue;
        // Only complex channels keep the trim choice given in the list.
        if (Model.templates[m.dest] != MIXERTEMPLATE_COMPLEX) m.apply_trim = 1;
        Model.mixers[n++] = m;
    }
    order();
    return 1;
}

// Channel 0 gets source 1, and so on. The mux and apply_trim fields are not written and keep the
// caller's values.
void MIXER_InitMixer(Mixer *mixer, unsigned channel) {
    mixer->src = static_cast<uint8_t>(channel + 1);
    mixer->dest = static_cast<uint8_t>(channel);
    mixer->scalar = 100;
    mixer->offset = 0;
    mixer->sw = 0;
    mixer->curve.type = CURVE_EXPO;
    mixer->curve.smooth = 0;
    memset(mixer->curve.points, 0, sizeof mixer->curve.points);
}

void MIXER_GetLimit(unsigned channel, Limit *out) {
    if (channel < NUM_OUT_CHANNELS)
        *out = Model.limits[channel];
    else
        memset(out, 0, sizeof *out);
}

void MIXER_SetLimit(unsigned channel, const Limit *in) {
    if (channel < NUM_OUT_CHANNELS) Model.limits[channel] = *in;
}

// Here min is a magnitude: apply_limits negates it, so the range is -15000..15000. A scalar_neg of
// 0 lets scalar serve both directions.
void MIXER_SetDefaultLimit(Limit *limit) {
    limit->max = 150;
    limit->min = 150;
    limit->scalar = 100;
    limit->scalar_neg = 0;
}

unsigned MIXER_GetTemplate(unsigned channel) { return channel < NUM_CHANNELS ? Model.templates[channel] : 0; }

// Leaves the mixer list alone; mixers the new template does not keep go at the next
// MIXER_SetMixers.
void MIXER_SetTemplate(unsigned channel, unsigned kind) {
    if (channel < NUM_CHANNELS) Model.templates[channel] = static_cast<uint8_t>(kind);
}

const char *MIXER_TemplateName(unsigned kind) {
    return _tr(kind < MIXERTEMPLATE_LAST ? template_names[kind] : "Unknown");
}

const char *MIXER_SwashType(unsigned kind) {
    if (kind == SWASH_TYPE_NONE) return _tr(swash_names[kind]);
    return kind < SWASH_TYPE_LAST ? swash_names[kind] : "";
}
