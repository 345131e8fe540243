/*
 * Runs the radio protocols that share the nRF24L01 from one timer-driven engine. A member's
 * profile, layout and configure hook fill nrf24.link; start then applies defaults and limits, sets
 * up the chip and starts the timer. Each callback does one step of the first, bind or data phase
 * and returns the delay to the next. Packets are built in nrf24.packet and sent in the link's air
 * format, and replies land in nrf24.answer. The rest of the code turns model settings and channel
 * values into ids, hop lists and packet bytes.
 */
#include "protocol/nrf24l01_family.h"

#include <stdlib.h>
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

// The one running link. start clears it, so nothing in it carries over to the next start.
Nrf24Run nrf24;

namespace {
// Start of the address generator (stirred with the model's fixed id).
constexpr uint32_t NRF24_ID_SEED = 0xB2C54A2F;
constexpr uint8_t CONFIG_DEFAULT = 0x0E;   // power up, transmit, two-byte CRC
constexpr uint8_t CONFIG_EMULATED = 0x0E;  // for the emulations: their own CRC on
constexpr uint8_t CONFIG_EMULATED_RX = 0x0F;
constexpr uint8_t RETRIES = 0x13;  // 500 us apart, three retries
constexpr uint8_t ENHANCED_FEATURES = 0x73;
constexpr uint8_t FEATURE_DPL_ACK_PAY = 0x06;
constexpr uint8_t RX_PIPE_0 = 0x01;
// Marks a bind bit rate nobody chose; 0 cannot serve because it is a real rate, 1M.
constexpr uint8_t UNSET = 0xFF;

enum Phase : uint8_t { PHASE_FIRST, PHASE_BIND, PHASE_DATA };

// Fields a member leaves at zero mean one; this also keeps zero out of the divisions and modulos
// below.
uint8_t at_least_one(uint8_t n) { return n ? n : 1; }

bool emulated(uint8_t format) { return format != NRF24_PLAIN; }
bool xn297(uint8_t format) { return format == NRF24_XN297 || format == NRF24_XN297_UNWHITENED || format == NRF24_XN297_ENHANCED; }

// Members that hear the receiver need their receive address set.
bool receives(const Nrf24Link &l) { return l.bind_end != NRF24_BIND_COUNT || l.telemetry != NRF24_TELEM_NONE || l.auto_ack; }

// A bind that waits for an answer has no length known in advance. Otherwise it is packets times
// period times calls per packet: 100 packets at 4000 with bind_calls 0 give 400000.
uint32_t default_dialog(const Nrf24Link &l) {
    if (l.bind_end != NRF24_BIND_COUNT) return NRF24_BIND_UNTIL_DONE;
    return static_cast<uint32_t>(l.bind_packets) * l.bind_period * at_least_one(l.bind_calls);
}

// Settings are layered: defaults, then the profile, then the member's configure, so each can
// override the one before. Fallbacks and limits come last because they must see the final values.
void start(const Nrf24Member &member, bool bind) {
    // Stopped first so that no callback runs on a half-filled link.
    CLOCK_StopTimer();
    memset(&nrf24, 0, sizeof nrf24);
    nrf24.tx_power = Model.tx_power;
    Nrf24Link &l = nrf24.link;
    l.config = CONFIG_DEFAULT;
    l.address_length = NRF24_ADDRESS_LEN;
    l.first_delay = NRF24_FIRST_DELAY;
    l.bind_bitrate = UNSET;
    if (member.profile) NRF24_UseProfile(l, *member.profile);
    l.layout = member.layout;
    l.layout_fields = member.layout_fields;
    l.bind = bind || member.bind_rule == NRF24_BINDS_ALWAYS;
    // Receives the caller's bind flag, while l.bind may already be set for a member that always
    // binds.
    if (member.configure) member.configure(l, bind);
    if (l.bind_bitrate == UNSET) l.bind_bitrate = l.bitrate;
    if (!l.bind_size) l.bind_size = l.packet_size;
    if (!l.reply_size) l.reply_size = l.packet_size;
    // The limits keep packet building, receiving and hopping inside their fixed arrays, whatever
    // configure stored.
    if (l.packet_size > NRF24_MAX_PACKET) l.packet_size = NRF24_MAX_PACKET;
    if (l.bind_size > NRF24_MAX_PACKET) l.bind_size = NRF24_MAX_PACKET;
    if (l.reply_size > NRF24_MAX_PACKET) l.reply_size = NRF24_MAX_PACKET;
    if (l.num_channels > NRF24_MAX_HOPS) l.num_channels = NRF24_MAX_HOPS;
    if (l.num_bind_channels > sizeof l.bind_channels) l.num_bind_channels = sizeof l.bind_channels;

    if (l.setup_chip) l.setup_chip();
    else NRF24_SetupChip();
    nrf24.phase = l.first ? PHASE_FIRST : l.bind ? PHASE_BIND : PHASE_DATA;
    if (l.bind) PROTOCOL_SetBindState(l.bind_dialog ? l.bind_dialog : default_dialog(l));
    CLOCK_StartTimer(l.first_delay, l.callback ? l.callback : NRF24_Callback);
}

// Re-applies the model's power index when it changed.
void update_power() {
    if (nrf24.tx_power == Model.tx_power) return;
    nrf24.tx_power = Model.tx_power;
    NRF24L01_SetPower(nrf24.tx_power);
}

// The usual identity: id and data address from the generator.
void default_identity(Nrf24Link &link) {
    NRF24_GenerateId(link.id, NRF24_ADDRESS_LEN);
    memcpy(link.tx_addr, link.id, NRF24_ADDRESS_LEN);
}

// With bind_calls above 1, the call at step 0 works and the others just pass time: for 3, one
// working call is followed by two silent ones.
uint16_t bind_call() {
    Nrf24Link &l = nrf24.link;
    const uint8_t calls = at_least_one(l.bind_calls);
    const bool silent = nrf24.step != 0;
    nrf24.step = static_cast<uint8_t>((nrf24.step + 1) % calls);
    if (silent) return l.bind_period;
    switch (l.bind_end) {
    case NRF24_BIND_REPLY:
        // With a listen window, sending and checking alternate: one call sends and listens, the
        // next reads and, without a valid reply, waits bind_period before sending again. Without a
        // window, a call checks and sends at once. No packet count ends this kind of bind.
        if (nrf24.listening) {
            const uint8_t n = NRF24_Receive(NRF24L01_ReadReg(NRF24L01_07_STATUS));
            NRF24_StopListening();
            if (n && l.reply && l.reply(nrf24.answer, n)) {
                NRF24_EndBinding();
                return l.period;
            }
            if (l.listen_window) return l.bind_period;
        }
        NRF24_SendPacket(true);
        nrf24.bind_counter++;
        NRF24_Listen();
        return l.listen_window ? l.listen_window : l.bind_period;
    case NRF24_BIND_ACK:
        // The status still describes the previous packet, so at least one must have gone out. Once
        // bind_packets are sent, sending continues until one is acknowledged.
        if (nrf24.bind_counter > 0 && nrf24.bind_counter >= l.bind_packets &&
            NRF24_Acked(NRF24L01_ReadReg(NRF24L01_07_STATUS))) {
            NRF24_EndBinding();
            return l.period;
        }
        NRF24_SendPacket(true);
        nrf24.bind_counter++;
        return l.bind_period;
    default:
        // The call after the last bind packet ends binding without sending; bind_packets of 0 ends
        // it on the first call.
        if (nrf24.bind_counter >= l.bind_packets) {
            NRF24_EndBinding();
            return l.period;
        }
        NRF24_SendPacket(true);
        nrf24.bind_counter++;
        return l.bind_period;
    }
}

uint16_t data_call() {
    Nrf24Link &l = nrf24.link;
    // Comes before the silent-call check, so the receiver is open for a single call interval and
    // the radio is back in transmit mode before the next packet.
    if (nrf24.listening) {
        const uint8_t n = NRF24_Receive(NRF24L01_ReadReg(NRF24L01_07_STATUS));
        NRF24_StopListening();
        if (n && l.decode) l.decode(nrf24.answer, n);
    }
    const uint8_t calls = at_least_one(l.data_calls);
    const bool silent = nrf24.step != 0;
    nrf24.step = static_cast<uint8_t>((nrf24.step + 1) % calls);
    if (silent) return l.period;
    // Must run before NRF24_SendPacket, which clears the flags that report the previous packet. A
    // packet_counter of 0 means there is no previous data packet to ask about.
    if (l.telemetry == NRF24_TELEM_ACK && nrf24.packet_counter) {
        const uint8_t status = NRF24L01_ReadReg(NRF24L01_07_STATUS);
        const uint8_t n = NRF24_Acked(status) ? NRF24_Receive(status) : 0;
        if (n && l.decode) l.decode(nrf24.answer, n);
    }
    NRF24_SendPacket(false);
    if (l.telemetry == NRF24_TELEM_LISTEN) NRF24_Listen();
    return l.period_of ? l.period_of() : l.period;
}
}  // namespace

// A member's own handler goes first and a nonzero answer is final. Zero falls through to the
// common handling, so a member cannot use it to suppress a command.
uintptr_t NRF24_Cmds(const Nrf24Member &member, ProtoCmds cmd) {
    if (member.command) {
        const uintptr_t answer = member.command(cmd);
        if (answer) return answer;
    }
    switch (cmd) {
    case PROTO_CMD_INIT: start(member, false); return 0;
    case PROTO_CMD_BIND: start(member, true); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_RESET:
        return PROTOCOL_RowResets() ? PROTOCOL_ResetChip(NRF24L01_Reset) : 0;
    default: return PROTOCOL_RowAnswer(cmd);
    }
}

void NRF24_SetupChip(void) {
    const Nrf24Link &l = nrf24.link;
    NRF24L01_Initialize();
    // Has to follow NRF24L01_Initialize, which switches whitening back on.
    if (l.format == NRF24_XN297_UNWHITENED) XN297_SetScrambledMode(0);
    if (l.format == NRF24_HS6200) HS6200_Configure(CONFIG_EMULATED);
    else if (emulated(l.format)) XN297_Configure(CONFIG_EMULATED);
    else NRF24L01_WriteReg(NRF24L01_00_CONFIG, l.config);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, l.auto_ack ? RX_PIPE_0 : 0);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, RX_PIPE_0);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(l.address_length - 2));
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, l.auto_ack ? RETRIES : 0);
    // A link that binds starts on the bind channel, rate and address; NRF24_EndBinding moves it to
    // the data ones.
    const uint8_t first = l.bind ? l.bind_channels[0] : l.channels[0];
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, first);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, l.reply_size);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
    NRF24L01_SetBitrate(l.bind ? l.bind_bitrate : l.bitrate);
    NRF24L01_SetPower(Model.tx_power);
    if (l.dynamic_payload) {
        // The nRF24L01 ignores writes to DYNPD and FEATURE until ACTIVATE unlocks them, so this
        // goes first.
        NRF24L01_Activate(ENHANCED_FEATURES);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, RX_PIPE_0);
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, FEATURE_DPL_ACK_PAY);
    }
    NRF24_SetAddress(l.bind ? l.bind_address : l.tx_addr);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    // Overwrites CONFIG with the plain transmit value; NRF24_Send restores the format's own before
    // each packet.
    NRF24L01_SetTxRxMode(NRF24L01_MODE_TX);
}

void NRF24_SetAddress(const uint8_t *address) {
    const Nrf24Link &l = nrf24.link;
    if (xn297(l.format)) {
        // The transmit address goes first because XN297_SetRXAddr whitens with the length stored
        // by this call.
        XN297_SetTXAddr(address, l.address_length);
        if (receives(l)) XN297_SetRXAddr(address, l.address_length);
    } else if (l.format == NRF24_HS6200) {
        HS6200_SetTXAddr(address, l.address_length);
    } else {
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, address, l.address_length);
        // Acknowledgements come back on the transmit address, so pipe 0 listens on the same one.
        if (receives(l)) NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, address, l.address_length);
    }
}

void NRF24_Send(const uint8_t *packet, uint8_t size, uint8_t channel) {
    const Nrf24Link &l = nrf24.link;
    // Old flags are cleared so that a later status read tells about this packet.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
    // Repeated for each packet because a switch of transmit and receive mode turns the chip's own
    // CRC bits back on.
    if (l.format == NRF24_HS6200) HS6200_Configure(CONFIG_EMULATED);
    else if (emulated(l.format)) XN297_Configure(CONFIG_EMULATED);
    else NRF24L01_WriteReg(NRF24L01_00_CONFIG, l.config);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    // A packet that ran out of retries stays in the FIFO and would otherwise go out ahead of this
    // one.
    NRF24L01_FlushTx();
    switch (l.format) {
    case NRF24_XN297:
    case NRF24_XN297_UNWHITENED: XN297_WritePayload(packet, size); break;
    case NRF24_XN297_ENHANCED: XN297_WriteEnhancedPayload(packet, size, l.auto_ack ? 0 : 1, l.crc_xor); break;
    case NRF24_HS6200: HS6200_WritePayload(packet, size); break;
    default: NRF24L01_WritePayload(packet, size); break;
    }
    update_power();
}

void NRF24_SendPacket(bool bind) {
    const Nrf24Link &l = nrf24.link;
    const uint8_t *list = bind ? l.bind_channels : l.channels;
    const uint8_t n = at_least_one(bind ? l.num_bind_channels : l.num_channels);
    const uint8_t size = bind ? l.bind_size : l.packet_size;
    // The list in use may be shorter than the one the index last ran over.
    if (nrf24.current_chan >= n) nrf24.current_chan = 0;
    // Built once, before any sending, so repeats are identical and a builder sees in current_chan
    // the channel its packet will use.
    if (bind) (l.bind_packet ? l.bind_packet : NRF24_BindPacket)(nrf24.packet);
    else (l.data_packet ? l.data_packet : NRF24_LayoutPacket)(nrf24.packet);
    for (uint8_t r = 0; r < at_least_one(l.repeat); r++) NRF24_Send(nrf24.packet, size, list[nrf24.current_chan]);
    const uint8_t per_channel = at_least_one(l.packets_per_channel);
    // With two packets per channel and three channels, packets 0 and 1 use the first, 2 and 3 the
    // second, 4 and 5 the third, and 6 starts over.
    if (nrf24.packet_counter % per_channel == per_channel - 1u) nrf24.current_chan = static_cast<uint8_t>((nrf24.current_chan + 1) % n);
    nrf24.packet_counter++;
}

void NRF24_Listen(void) {
    // Drops older packets so that none is taken for the reply.
    NRF24L01_FlushRx();
    NRF24L01_SetTxRxMode(NRF24L01_MODE_RX);
    // Must follow the mode change, which enables the chip's CRC; a foreign packet would fail that
    // check.
    if (emulated(nrf24.link.format)) XN297_Configure(CONFIG_EMULATED_RX);
    nrf24.listening = 1;
}

// The switch to transmit clears the STATUS flags, so read the status and fetch the packet before
// calling this.
void NRF24_StopListening(void) {
    NRF24L01_SetTxRxMode(NRF24L01_MODE_TX);
    nrf24.listening = 0;
}

// Takes a status the caller has already read and returns the bytes placed in nrf24.answer, or 0
// when there is nothing usable. HS6200 links do not receive.
uint8_t NRF24_Receive(uint8_t status) {
    const Nrf24Link &l = nrf24.link;
    if (!(status & NRF24L01_RX_DR) || l.format == NRF24_HS6200) return 0;
    uint8_t size = l.reply_size;
    if (l.dynamic_payload) size = NRF24L01_GetDynamicPayloadSize();
    // A width the FIFO cannot hold is the chip's sign of a garbled packet.
    if (size == 0 || size > NRF24_MAX_PACKET) {
        NRF24L01_FlushRx();
        return 0;
    }
    memset(nrf24.answer, 0, sizeof nrf24.answer);
    switch (l.format) {
    case NRF24_XN297:
    case NRF24_XN297_UNWHITENED: XN297_ReadPayload(nrf24.answer, size); break;
    case NRF24_XN297_ENHANCED:
        // The length inside the packet must match the expected size. On a mismatch the flags and
        // FIFO are still cleared below, so the next packet starts fresh.
        if (XN297_ReadEnhancedPayload(nrf24.answer, size) != size) size = 0;
        break;
    default: NRF24L01_ReadPayload(nrf24.answer, size); break;
    }
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
    NRF24L01_FlushRx();
    return size;
}

// Sent, and not given up: status 0x2E passes, 0x1E does not.
bool NRF24_Acked(uint8_t status) { return (status & (NRF24L01_TX_DS | NRF24L01_MAX_RT)) == NRF24L01_TX_DS; }

// Moves the chip from bind to data settings, writing just what differs. The counters restart so
// that data begin on the first hop and data_call does not read a bind packet's acknowledge as its
// own.
void NRF24_EndBinding(void) {
    Nrf24Link &l = nrf24.link;
    if (memcmp(l.bind_address, l.tx_addr, l.address_length)) NRF24_SetAddress(l.tx_addr);
    if (l.bind_bitrate != l.bitrate) NRF24L01_SetBitrate(l.bitrate);
    nrf24.current_chan = 0;
    nrf24.packet_counter = 0;
    nrf24.step = 0;
    nrf24.phase = PHASE_DATA;
    PROTOCOL_SetBindState(0);
}

uint16_t NRF24_Callback(void) {
    switch (nrf24.phase) {
    case PHASE_FIRST:
        // The phase advances before first runs, so first runs once and may still choose another
        // phase itself.
        nrf24.phase = nrf24.link.bind ? PHASE_BIND : PHASE_DATA;
        return nrf24.link.first();
    case PHASE_BIND: return bind_call();
    default: return data_call();
    }
}

// Default bind packet: id, as many hop channels as fit, 0xC0, then the sum of all before it. With
// size 10, 0xC0 is byte 8 and the sum byte 9; a size too small for id and trailer leaves zeros.
void NRF24_BindPacket(uint8_t *packet) {
    const Nrf24Link &l = nrf24.link;
    const uint8_t size = l.bind_size;
    memset(packet, 0, size);
    if (size < NRF24_ADDRESS_LEN + 2) return;
    memcpy(packet, l.id, NRF24_ADDRESS_LEN);
    for (int i = 0; i < l.num_channels && NRF24_ADDRESS_LEN + i < size - 2; i++) packet[NRF24_ADDRESS_LEN + i] = l.channels[i];
    packet[size - 2] = 0xC0;
    packet[size - 1] = NRF24_Sum(packet, size - 1);
}

// Fields are applied in table order on a zeroed packet. A sum or XOR covers the bytes before its
// own position, so the fields filling those must be listed earlier.
void NRF24_Build(uint8_t *packet, uint8_t size, const Nrf24Field *fields, int count) {
    memset(packet, 0, size);
    for (int i = 0; i < count; i++) {
        const Nrf24Field &f = fields[i];
        const bool wide = f.kind == NRF24_F_WORD_LE || f.kind == NRF24_F_WORD_BE;
        // A field outside the packet is skipped; a word also needs the byte after pos.
        if (f.pos + (wide ? 1 : 0) >= size) continue;
        uint8_t &b = packet[f.pos];
        switch (f.kind) {
        case NRF24_F_BYTE: b = static_cast<uint8_t>(NRF24_Scale(f.ch, f.lo, f.hi)); break;
        case NRF24_F_WORD_LE:
        case NRF24_F_WORD_BE: {
            const uint16_t w = static_cast<uint16_t>(NRF24_Scale(f.ch, f.lo, f.hi));
            const bool le = f.kind == NRF24_F_WORD_LE;
            packet[f.pos] = static_cast<uint8_t>(le ? w : w >> 8);
            packet[f.pos + 1] = static_cast<uint8_t>(le ? w >> 8 : w);
            break;
        }
        case NRF24_F_SIGNMAG: b = NRF24_SignMagnitude(f.ch); break;
        case NRF24_F_UNSIGNED: b = NRF24_Unsigned(f.ch); break;
        case NRF24_F_CONST: b = static_cast<uint8_t>(f.lo); break;
        // A centred channel scales to 0x40 as well, so fixed and moving trims agree in the middle.
        case NRF24_F_TRIM: b = nrf24.link.dynamic_trims ? static_cast<uint8_t>(NRF24_Scale(f.ch, 0x20, 0x60)) : 0x40; break;
        // ORed in, so several switch groups and an earlier constant can share a byte; here lo is
        // the number of switches.
        case NRF24_F_FLAGS: b |= NRF24_Switches(f.ch, f.lo); break;
        case NRF24_F_ID: b = f.lo >= 0 && f.lo < NRF24_ADDRESS_LEN ? nrf24.link.id[f.lo] : 0; break;
        case NRF24_F_SUM: b = static_cast<uint8_t>(NRF24_Sum(packet, f.pos) + f.lo); break;
        case NRF24_F_XOR: b = static_cast<uint8_t>(NRF24_Xor(packet, f.pos) ^ f.lo); break;
        default: break;
        }
    }
}

void NRF24_LayoutPacket(uint8_t *packet) {
    const Nrf24Link &l = nrf24.link;
    NRF24_Build(packet, l.packet_size, l.layout, l.layout_fields);
}

// ---- Identity and channels ----

void NRF24_UseProfile(Nrf24Link &l, const Nrf24Profile &p, const uint8_t *id) {
    l.format = p.format;
    l.bitrate = p.bitrate;
    l.packet_size = p.packet_size;
    l.bind_packets = p.bind_packets;
    l.bind_period = p.bind_period;
    l.bind_dialog = p.bind_dialog;
    l.period = p.period;
    l.packets_per_channel = p.packets_per_channel;
    // The id must be settled before the hop channels, which are derived from it.
    if (id) {
        memcpy(l.id, id, NRF24_ADDRESS_LEN);
        memcpy(l.tx_addr, id, NRF24_ADDRESS_LEN);
    } else {
        default_identity(l);
    }
    l.num_channels = p.hops < NRF24_MAX_HOPS ? p.hops : NRF24_MAX_HOPS;
    NRF24_ChannelsFromId(l.channels, l.num_channels, l.id, p.hop_lowest, p.hop_span);
    if (p.bind_channel == NRF24_BIND_ON_HOPS) {
        memcpy(l.bind_channels, l.channels, l.num_channels);
        l.num_bind_channels = l.num_channels;
    } else {
        l.bind_channels[0] = p.bind_channel;
        l.num_bind_channels = 1;
    }
    // Without a bind address of its own, a profile binds on the data address, and NRF24_EndBinding
    // then has no address to change.
    memcpy(l.bind_address, p.bind_address ? p.bind_address : l.tx_addr, NRF24_ADDRESS_LEN);
}

// Lowest byte first, with a zero fifth byte: 0x12345678 becomes 78 56 34 12 00.
void NRF24_IdBytes(uint8_t *bytes, uint32_t id) {
    for (int i = 0; i < 4; i++) bytes[i] = static_cast<uint8_t>(id >> (8 * i));
    bytes[4] = 0;
}

void NRF24_BindOnReply(Nrf24Link &l, bool (*reply)(const uint8_t *, uint8_t), uint16_t listen_window) {
    l.bind_end = NRF24_BIND_REPLY;
    l.reply = reply;
    l.listen_window = listen_window;
}

void NRF24_ListenForTelemetry(Nrf24Link &l, void (*decode)(const uint8_t *, uint8_t)) {
    l.telemetry = NRF24_TELEM_LISTEN;
    l.decode = decode;
}

// A missing option or a stored value outside 0 to count - 1 reads as 0, so the result can index a
// table of count entries, if count is not 0.
uint8_t NRF24_Option(int n, uint8_t count) {
    const int16_t v = n >= 0 && n < NUM_PROTO_OPTS ? Model.proto_opts[n] : 0;
    return static_cast<uint8_t>(v >= 0 && v < count ? v : 0);
}

uint32_t NRF24_ChecksumId(void) {
    if (Model.fixed_id) return Crc(&Model.fixed_id, sizeof Model.fixed_id);
    // Only what stays put: a checksum over the whole records would change with every trim step
    // and leave the receiver bound to an id the transmitter no longer sends.
    uint8_t serial[12];
    MCU_SerialNumber(serial, sizeof serial);
    // Renaming the model changes this id. strnlen leaves out whatever lies behind the name's end.
    return Crc(Model.name, strnlen(Model.name, sizeof Model.name)) ^ Crc(serial, sizeof serial);
}

void NRF24_GenerateId(uint8_t *id, uint8_t count) {
    uint32_t state = NRF24_ID_SEED;
    if (Model.fixed_id)
        for (int shift = 0; shift < 32; shift += 8) rand32_r(&state, static_cast<uint8_t>(Model.fixed_id >> shift));
    // Further rounds mix the state before its low byte is taken, once per id byte.
    for (int i = 0; i < 4; i++) rand32_r(&state, 0);
    for (uint8_t k = 0; k < count; k++) {
        id[k] = static_cast<uint8_t>(state & 0xFF);
        rand32_r(&state, k);
    }
}

// Splits the span into equal parts and lets an id byte pick the place within each, so channels
// rise and never coincide while they fit a byte. From 10 with span 60 and four channels, parts are
// 15 wide; id[0] = 0x20 gives 10 + 32 % 15 = 12.
void NRF24_ChannelsFromId(uint8_t *channels, uint8_t count, const uint8_t *id, uint8_t lowest, uint8_t span) {
    const uint8_t part = at_least_one(static_cast<uint8_t>(span / at_least_one(count)));
    for (uint8_t i = 0; i < count; i++) channels[i] = static_cast<uint8_t>(lowest + i * part + id[i % 4] % part);
}

void NRF24_ChannelRow(uint8_t *channels, uint8_t count, uint8_t first, uint8_t spacing) {
    for (uint8_t i = 0; i < count; i++) channels[i] = static_cast<uint8_t>(first + i * spacing);
}

// ---- Channel values ----

int32_t NRF24_Channel(int ch) {
    if (ch < 0 || ch >= NUM_OUT_CHANNELS) return 0;
    const int32_t v = Channels[ch];
    return v > 10000 ? 10000 : v < -10000 ? -10000 : v;
}

// Maps -10000 to lo and 10000 to hi, rounding toward lo; lo may exceed hi to reverse the channel.
// For 0 to 255, a value of 5000 gives 15000 * 255 / 20000 = 191. The 64-bit product keeps wide
// ranges from overflowing.
int32_t NRF24_Scale(int ch, int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(static_cast<int64_t>(NRF24_Channel(ch) + 10000) * (hi - lo) / 20000);
}

// Bit 7 is the sign and the rest the size, up to 127: -5000 gives 63 with the sign bit, 0xBF.
uint8_t NRF24_SignMagnitude(int ch) {
    const int32_t v = NRF24_Channel(ch);
    const uint8_t magnitude = static_cast<uint8_t>(labs(static_cast<long>(v) * 127 / 10000));
    return static_cast<uint8_t>(v < 0 ? 0x80 | magnitude : magnitude);
}

// Turns sign and magnitude into one rising scale: full negative is 0, centre 128, full positive
// 255. For -5000, 0xBF inverts to 0x40.
uint8_t NRF24_Unsigned(int ch) {
    const uint8_t b = NRF24_SignMagnitude(ch);
    return static_cast<uint8_t>(b & 0x80 ? ~b : b - 128);
}

// A centred channel counts as off, and so does one beyond the model's channel count.
bool NRF24_On(int ch) { return ch < Model.num_channels && NRF24_Channel(ch) > 0; }

// Channel first + k sets bit k, for at most eight: with first 4 and count 4, channels 4 and 6 on
// give 0x05.
uint8_t NRF24_Switches(int first, int count) {
    uint8_t bits = 0;
    for (int k = 0; k < count && k < 8; k++)
        if (NRF24_On(first + k)) bits |= static_cast<uint8_t>(1 << k);
    return bits;
}

// Like NRF24_Switches, but the caller's table gives each channel's mask, so bits can sit anywhere.
uint8_t NRF24_Flags(int first, const uint8_t *bits, int count) {
    uint8_t flags = 0;
    for (int i = 0; i < count; i++)
        if (NRF24_On(first + i)) flags |= bits[i];
    return flags;
}

// ---- Telemetry ----

void NRF24_SetTelemetry(uint8_t id, int32_t value) {
    if (id >= TELEM_NUM_VALUES) return;
    // The value is stored before it is marked as updated.
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

// ---- Checksums ----

uint8_t NRF24_Sum(const uint8_t *bytes, int count) {
    uint8_t sum = 0;
    for (int i = 0; i < count; i++) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

uint8_t NRF24_Xor(const uint8_t *bytes, int count) {
    uint8_t x = 0;
    for (int i = 0; i < count; i++) x ^= bytes[i];
    return x;
}
