#include "mixer/remap_channels.h"

#include <string.h>

#include "config/model.h"
#include "config/model_format.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "telemetry/datalog.h"

namespace {
// Channel s of the old order becomes channel to_channel[s].
uint8_t to_channel[PROTO_MAP_LEN];

bool remapped(unsigned channel) { return channel < PROTO_MAP_LEN; }

// A channel number counted from first (Ch1 is first + 0) of the five.
template <typename T>
void move(T &value, unsigned first) {
    const unsigned v = value;
    if (v >= first && remapped(v - first)) value = static_cast<T>(first + to_channel[v - first]);
}

// A source byte that names an output channel; the inversion flag stays.
void move_source(uint8_t &source) {
    uint8_t num = SRC_NUM(source);
    move(num, SRC_CHANNEL_FIRST);
    source = static_cast<uint8_t>(num | (source & SRC_INVERT));
}

// One per-channel setting of the five channels moves with its channel.
template <typename T>
void permute(T *values) {
    T old[PROTO_MAP_LEN];
    memcpy(old, values, sizeof old);
    for (unsigned s = 0; s < PROTO_MAP_LEN; s++) values[to_channel[s]] = old[s];
}

void permute_datalog_bits() {
    bool old[PROTO_MAP_LEN];
    for (unsigned s = 0; s < PROTO_MAP_LEN; s++) old[s] = DATALOG_IsSelected(Model.datalog.source, DLOG_CHANNEL_FIRST + s);
    for (unsigned s = 0; s < PROTO_MAP_LEN; s++) DATALOG_ApplyMask(DLOG_CHANNEL_FIRST + to_channel[s], old[s]);
}

void move_layout() {
    for (LayoutElement &e : Model.layout) {
        if (!e.x && !e.y) break;
        uint8_t src = static_cast<uint8_t>(e.src);
        switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: move(src, SRC_CHANNEL_FIRST + BOX_SOURCE); break;
        case ELEM_TOGGLE: move_source(src); break;
        case ELEM_BAR: move(src, SRC_CHANNEL_FIRST - BAR_SOURCE); break;
        default: break;
        }
        e.src = src;
    }
}
}  // namespace

void RemapChannelsForProtocol(const uint8_t *from) {
    const uint8_t *to = PROTOCOL_StickOrder(Model.protocol);
    if (!from || !to || memcmp(from, to, PROTO_MAP_LEN) == 0) return;
    for (unsigned s = 0; s < PROTO_MAP_LEN; s++) {
        to_channel[s] = 0;
        for (unsigned q = 0; q < PROTO_MAP_LEN; q++)
            if (to[q] == from[s]) to_channel[s] = static_cast<uint8_t>(q);
    }

    for (Mixer &m : Model.mixers) {
        if (!m.src) break;
        move(m.dest, 0);
        // A mixer that reads one of the channels keeps reading the same input's channel.
        move_source(m.src);
        move_source(m.sw);
    }
    permute(Model.templates);
    permute(Model.limits);
    permute(Model.safety + SRC_CHANNEL_FIRST);
    permute_datalog_bits();

    for (Limit &l : Model.limits) move_source(l.safetysw);
    for (Trim &t : Model.trims) {
        move(t.src, SRC_CHANNEL_FIRST);
        move_source(t.sw);
    }
    for (Timer &t : Model.timer) {
        move_source(t.src);
        move_source(t.resetsrc);
    }
    move_layout();
    move_source(Model.train_sw);
    move_source(Model.datalog.enable);
    if (Model.ppmin_mode == PPM_IN_CHANNEL)
        for (int8_t &map : Model.ppm_map)
            if (map >= 0) move(map, 0);

    MIXER_SetMixers(nullptr, 0);
}
