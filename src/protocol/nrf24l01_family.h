// What the nRF24L01 protocols share: the running member's link record, the chip set-up, the send
// and receive routines in the member's air format, the timer callback that binds and then sends
// data while hopping, the transmitter address generator, channel lists, stick conversions and
// the command function. A member file describes its link (formats, sizes, channels, periods)
// and builds its packets; everything else is here.
//
// The timer callback, by phase:
// - first: an optional member hook (a packet before binding, a long first wait);
// - bind: bind packets on the bind channels and bind address, bind_calls calls apart. Binding ends
//   after bind_packets packets, or, for members that need an answer, at the first accepted reply
//   (the receiver's packet heard between two bind packets) or acknowledged bind packet (and at
//   least bind_packets sent). The call that ends it sends nothing: it sets the data address and
//   channels and ends the binding dialog;
// - data: a data packet every data_calls calls, packets_per_channel on each channel of the list.
//   Members with telemetry listen between packets and decode what arrived at the next call;
//   members with acknowledge payloads decode those.
// No receiver answers in this build (the bus loops back): every read of [STATUS] gives 0xFF, a
// status with both "sent" and "no acknowledge" bits, which counts as no acknowledge, and replies
// read as 0xFF bytes, which no member accepts. Nothing waits for the chip inside a callback: what
// the chip reports is looked at once, in a later call, so no answer (or lack of one) can hold the
// timer up.
#pragma once

#include <stdint.h>

#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"

enum Nrf24Format : uint8_t {
    NRF24_PLAIN,             // ordinary nRF24L01 packets
    NRF24_XN297,             // XN297 emulation, whitened
    NRF24_XN297_UNWHITENED,  // XN297 emulation without whitening
    NRF24_XN297_ENHANCED,    // XN297 enhanced packets
    NRF24_HS6200,            // HS6200 emulation
};

// How binding ends.
enum Nrf24BindEnd : uint8_t {
    NRF24_BIND_COUNT,  // after bind_packets packets
    NRF24_BIND_REPLY,  // at a reply the member accepts
    NRF24_BIND_ACK,    // at an acknowledged bind packet, once bind_packets have gone out
};

// Telemetry of a member.
enum Nrf24Telemetry : uint8_t {
    NRF24_TELEM_NONE,
    NRF24_TELEM_LISTEN,  // the receiver's packets, heard between data packets
    NRF24_TELEM_ACK,     // acknowledge payloads of the data packets
};

// One field of a packet layout: what goes into packet[pos]. Fields are applied in order on a
// zeroed packet, so checksums come last.
enum Nrf24FieldKind : uint8_t {
    NRF24_F_BYTE,      // channel ch scaled to lo..hi
    NRF24_F_WORD_LE,   // channel ch scaled to lo..hi, two bytes, low byte first
    NRF24_F_WORD_BE,   // the same, high byte first
    NRF24_F_SIGNMAG,   // channel ch as sign and magnitude
    NRF24_F_UNSIGNED,  // channel ch as 0 (-100 %), 128 (0), 255 (+100 %)
    NRF24_F_CONST,     // the value lo
    NRF24_F_TRIM,      // channel ch's trim: centred (0x40), or with the link's dynamic_trims a
                       // quarter of the stick's way around the centre (0x20-0x60)
    NRF24_F_FLAGS,     // bit i set for channel ch + i on, for i below lo; ORed in
    NRF24_F_ID,        // byte lo of the transmitter id
    NRF24_F_SUM,       // sum of the bytes before pos, plus lo
    NRF24_F_XOR,       // XOR of the bytes before pos, XOR lo
};
struct Nrf24Field {
    uint8_t kind;
    uint8_t pos;
    uint8_t ch;
    int16_t lo, hi;
};

// Channel numbers (0-based) of the sticks in the AETRG stick order most members use.
enum : uint8_t { NRF24_AILERON = 0, NRF24_ELEVATOR = 1, NRF24_THROTTLE = 2, NRF24_RUDDER = 3, NRF24_AUX1 = 4 };

constexpr int NRF24_MAX_PACKET = 32;
constexpr int NRF24_MAX_HOPS = 20;
constexpr int NRF24_ADDRESS_LEN = 5;
constexpr uint16_t NRF24_FIRST_DELAY = 500;
constexpr uint32_t NRF24_BIND_UNTIL_DONE = BIND_FOREVER;

// The running member: its parameters (filled in by its configure hook) and hooks.
struct Nrf24Link {
    // Air format.
    uint8_t format;
    uint8_t bitrate;       // data phase
    uint8_t bind_bitrate;  // binding phase
    uint8_t packet_size;   // data packets
    uint8_t bind_size;     // bind packets
    uint8_t reply_size;    // answers read in replies and telemetry (0: packet_size)
    uint8_t address_length;
    uint8_t bind_address[NRF24_ADDRESS_LEN];
    uint8_t tx_addr[NRF24_ADDRESS_LEN];  // data address
    uint8_t id[NRF24_ADDRESS_LEN];       // transmitter id carried in packets
    uint8_t config;                      // [CONFIG] before a plain send
    uint8_t auto_ack;                    // acknowledged packets ([EN_AA], retries)
    uint8_t dynamic_payload;             // dynamic payloads and acknowledge payloads
    uint16_t crc_xor;                    // enhanced packets
    uint8_t repeat;                      // each packet goes out this many times (0 counts as 1)
    uint8_t dynamic_trims;               // trim fields follow the sticks

    // Binding.
    uint8_t bind;  // binds on this start
    uint8_t bind_end;
    uint16_t bind_packets;
    uint8_t bind_channels[16];
    uint8_t num_bind_channels;
    uint16_t bind_period;
    uint16_t listen_window;  // with a reply: time from a bind packet to the look at the answer (0: the
                             // next bind packet goes out in the same call)
    uint8_t bind_calls;  // calls per bind packet (0 counts as 1)
    uint32_t bind_dialog;

    // Data.
    uint8_t channels[NRF24_MAX_HOPS];
    uint8_t num_channels;
    uint8_t packets_per_channel;  // 0 counts as 1
    uint16_t period;
    uint8_t data_calls;  // calls per data packet (0 counts as 1)
    uint16_t first_delay;
    uint8_t telemetry;

    // Data packet layout, used when there is no data_packet hook.
    const Nrf24Field *layout;
    uint8_t layout_fields;

    // Member hooks, all optional.
    uint16_t (*first)(void);               // before binding; returns the delay to the next call
    void (*bind_packet)(uint8_t *packet);  // bind_size bytes; default NRF24_BindPacket
    void (*data_packet)(uint8_t *packet);  // packet_size bytes; default: the layout
    uint16_t (*period_of)(void);           // the delay after this data packet (default: period)
    bool (*reply)(const uint8_t *answer, uint8_t length);   // accepts the receiver's bind answer
    void (*decode)(const uint8_t *answer, uint8_t length);  // telemetry
    void (*setup_chip)(void);                               // replaces the standard chip set-up
    uint16_t (*callback)(void);                             // replaces the family's timer callback
};

// Family state: the running member's link and where it is.
struct Nrf24Run {
    Nrf24Link link;
    uint8_t packet[NRF24_MAX_PACKET];  // the packet last built
    uint8_t answer[NRF24_MAX_PACKET];  // the answer last read
    uint8_t current_chan;
    uint32_t packet_counter;
    uint16_t bind_counter;  // bind packets sent
    uint8_t tx_power;       // power index last written
    uint8_t phase;
    uint8_t step;       // calls since the last packet
    uint8_t listening;  // the chip listens for an answer
};
extern Nrf24Run nrf24;

// What most members are described by, a row of constants: the air format, counted binding on one
// channel (or on the data channels), the data rhythm and the hop channels taken from the id.
constexpr uint8_t NRF24_BIND_ON_HOPS = 0xFF;
struct Nrf24Profile {
    uint8_t format;
    uint8_t bitrate;
    uint8_t packet_size;
    uint16_t bind_packets;
    uint16_t bind_period;
    uint32_t bind_dialog;  // 0: as long as binding takes
    uint8_t bind_channel;  // or NRF24_BIND_ON_HOPS
    uint16_t period;
    uint8_t hops;  // data channels, spread over hop_lowest .. hop_lowest + hop_span - 1 by the id
    uint8_t hop_lowest;
    uint8_t hop_span;
    uint8_t packets_per_channel;
    const uint8_t *bind_address;  // 5 bytes; null: bind at the data address
};
// Applies a profile: air format, the id (5 bytes; null: the generated one) as data address, the
// channels from it, binding.
void NRF24_UseProfile(Nrf24Link &link, const Nrf24Profile &profile, const uint8_t *id = nullptr);
// The 5 id bytes of a 32-bit id: its bytes low first, then 0.
void NRF24_IdBytes(uint8_t *bytes, uint32_t id);
// Protocol option n as a list index below count (out-of-range values count as 0).
uint8_t NRF24_Option(int n, uint8_t count);

// A member: its profile and data layout (either may be null), whether it binds on every start or
// only when asked, then its configure hook, which may change any of it for the model's options
// (bind: the user asked to bind), and a hook that answers commands before the family does (0 from
// it means "not answered").
enum Nrf24BindRule : uint8_t { NRF24_BINDS_ALWAYS, NRF24_BINDS_WHEN_ASKED };
struct Nrf24Member {
    const Nrf24Profile *profile;
    const Nrf24Field *layout;
    uint8_t layout_fields;
    uint8_t bind_rule;
    void (*configure)(Nrf24Link &link, bool bind);
    uintptr_t (*command)(ProtoCmds cmd);
};
template <int N>
constexpr Nrf24Member NRF24_Member(const Nrf24Profile &profile, const Nrf24Field (&layout)[N], uint8_t bind_rule,
                                   void (*configure)(Nrf24Link &, bool) = nullptr) {
    return {&profile, layout, N, bind_rule, configure, nullptr};
}

// The command function of every member: init and bind start the member, deinit and reset stop the
// timer and reset the chip (where the protocol table says the protocol answers them); the queries
// are answered from the protocol table.
uintptr_t NRF24_Cmds(const Nrf24Member &member, ProtoCmds cmd);

// Binding ends at the first answer reply accepts, looked at listen_window after each bind packet
// (0: just before the next one).
void NRF24_BindOnReply(Nrf24Link &link, bool (*reply)(const uint8_t *answer, uint8_t length), uint16_t listen_window = 0);
// The chip listens between data packets; decode gets what it heard.
void NRF24_ListenForTelemetry(Nrf24Link &link, void (*decode)(const uint8_t *answer, uint8_t length));

// ---- Pieces members use in their hooks and own callbacks ----
// The standard set-up: registers, rate, power, the bind (or, without binding, data) address, the
// first channel, transmit mode.
void NRF24_SetupChip(void);
// Sets the chip's address (transmit, and receive for members that listen) in the member's format.
void NRF24_SetAddress(const uint8_t *address);
// Sends packet (size bytes) on channel in the member's format, then re-applies a changed power.
void NRF24_Send(const uint8_t *packet, uint8_t size, uint8_t channel);
// Builds and sends the bind or data packet on the current channel, then moves on: every
// packets_per_channel packets to the next channel of the list.
void NRF24_SendPacket(bool bind);
// The chip listens for an answer / goes back to transmitting.
void NRF24_Listen(void);
void NRF24_StopListening(void);
// The answer the chip holds, into nrf24.answer, given the [STATUS] just read; its length, 0 when
// none arrived (or its length field does not match).
uint8_t NRF24_Receive(uint8_t status);
// Whether the last packet was acknowledged: "sent" without "no acknowledge".
bool NRF24_Acked(uint8_t status);
// Ends binding: data address and rate, channel list from the start, the dialog ended.
void NRF24_EndBinding(void);
// The family's timer callback (what CLOCK_StartTimer is given unless a member has its own).
uint16_t NRF24_Callback(void);

// The family's bind packet: the transmitter id (5 bytes), the data channels as far as they fit,
// 0xC0 in the last but one byte and the sum of the bytes before it in the last.
void NRF24_BindPacket(uint8_t *packet);
// Applies a layout to a zeroed packet of size bytes.
void NRF24_Build(uint8_t *packet, uint8_t size, const Nrf24Field *fields, int count);
// The data packet of the link's layout.
void NRF24_LayoutPacket(uint8_t *packet);
template <int N> void NRF24_SetLayout(Nrf24Link &link, const Nrf24Field (&fields)[N]) {
    link.layout = fields;
    link.layout_fields = N;
}

// ---- Identity and channels ----
// An id from a checksum: of the fixed id when the model has one, else of the model's name and
// the transmitter's serial number (parts of the model and transmitter records that do not change
// as the model is flown and edited).
uint32_t NRF24_ChecksumId(void);
// count bytes of the generator: a fixed start, stirred with the model's fixed id when it has one.
void NRF24_GenerateId(uint8_t *id, uint8_t count);
// count channels spread over lowest .. lowest + span - 1, one in each equal part, placed by id.
void NRF24_ChannelsFromId(uint8_t *channels, uint8_t count, const uint8_t *id, uint8_t lowest, uint8_t span);
// count channels first, first + spacing, ...
void NRF24_ChannelRow(uint8_t *channels, uint8_t count, uint8_t first, uint8_t spacing);

// ---- Channel values ----
// Channel ch (0-based) of Channels, clamped to -10000..10000.
int32_t NRF24_Channel(int ch);
// The channel scaled to lo..hi (lo at -100 %, hi at +100 %), truncating.
int32_t NRF24_Scale(int ch, int32_t lo, int32_t hi);
// Sign and magnitude: bit 7 set for a negative value, magnitude value x 127 / 10000.
uint8_t NRF24_SignMagnitude(int ch);
// 0 at -100 %, 128 at 0, 255 at +100 %.
uint8_t NRF24_Unsigned(int ch);
// Whether channel ch is above 0 (a switch channel that is "on"); false beyond the model's count.
bool NRF24_On(int ch);
// Bit k set for each channel first + k that is on, for k below count (at most 8).
uint8_t NRF24_Switches(int first, int count);
// A flag byte: bit[i] set for each channel first + i that is on, for count entries of bits.
uint8_t NRF24_Flags(int first, const uint8_t *bits, int count);

// ---- Telemetry ----
// Stores a decoded value under its id and marks it fresh.
void NRF24_SetTelemetry(uint8_t id, int32_t value);

// ---- Checksums ----
uint8_t NRF24_Sum(const uint8_t *bytes, int count);
uint8_t NRF24_Xor(const uint8_t *bytes, int count);
