/*
 * Picks A7105 traffic out of recorded bus frames and boots a model that uses the chip. The readers
 * recognise packets and ids by the bytes that open a frame and leave the recording unchanged, so
 * both can be run over the same frames. An index says where to begin, which lets a test skip what
 * was sent during set-up.
 */
#include "support/a7105_bus.h"

#include "config/model.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "support/protocol_run.h"

namespace orvane_test {

std::vector<A7105Packet> A7105Packets(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<A7105Packet> out;
    for (size_t i = from; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != A7105 || f.bytes.size() < 2 || f.bytes[0] != A7105_RST_WRPTR || f.bytes[1] != A7105_05_FIFO_DATA)
            continue;
        // The channel comes only from the frame straight after the FIFO write; 0xFF means that
        // frame is something else or there is none.
        const bool tuned = i + 1 < frames.size() && frames[i + 1].bytes.size() == 2 && frames[i + 1].bytes[0] == A7105_0F_PLL_I;
        out.push_back({f.time_ms, tuned ? frames[i + 1].bytes[1] : uint8_t{0xFF},
                       std::vector<uint8_t>(f.bytes.begin() + 2, f.bytes.end())});
    }
    return out;
}

std::vector<A7105Packet> A7105PacketsDuring(Sim &sim, uint32_t ms) { return A7105Packets(SentDuring(sim, ms, A7105)); }

std::string PacketBytes(const A7105Packet &p, size_t first, size_t last) {
    // last is inclusive, hence the + 1, and must lie inside the packet.
    return Hex(std::vector<uint8_t>(p.bytes.begin() + static_cast<long>(first), p.bytes.begin() + static_cast<long>(last) + 1));
}

std::vector<uint32_t> A7105Ids(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<uint32_t> ids;
    for (size_t i = from; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != A7105 || f.bytes.size() != 5 || f.bytes[0] != A7105_06_ID_DATA) continue;
        // Most significant byte first: id bytes 01 02 03 04 give 0x01020304.
        ids.push_back(static_cast<uint32_t>(f.bytes[1]) << 24 | f.bytes[2] << 16 | f.bytes[3] << 8 | f.bytes[4]);
    }
    return ids;
}

std::unique_ptr<Sim> BootA7105Model(const Card &card, uint8_t protocol, const std::function<void(Sim &)> &setup) {
    card.write("hardware.ini", "[modules]\nenable-a7105=A13\n");
    return BootWithModel(card.path(), [&](Sim &s) {
        CONFIG_ClearModelMixing();
        Model.protocol = protocol;
        Model.num_channels = static_cast<uint8_t>(PROTOCOL_CmdsOf(protocol)(PROTO_CMD_DEFAULT_NUM_CHANNELS));
        Model.fixed_id = 0;
        Model.tx_power = TXPOWER_150mW;
        // Cleared before setup runs, so options set there stay.
        for (int16_t &option : Model.proto_opts) option = 0;
        if (setup) setup(s);
    });
}

}  // namespace orvane_test
