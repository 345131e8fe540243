/*
 * Boots a model with the CC2500 fitted, and replays recorded register writes to rebuild what had
 * been written to the chip by the time of each packet. One pass over the frames keeps a register
 * table, and a FIFO write takes a copy of it.
 */
#include "support/cc2500_bus.h"

#include "config/model.h"
#include "protocol/cc2500.h"
#include "protocol/protocol.h"
#include "support/protocol_run.h"

namespace orvane_test {

std::unique_ptr<Sim> StartCc2500(const Card &card, uint8_t protocol, const Cc2500Model &m) {
    card.write("hardware.ini", "[modules]\nenable-cc2500=A14\n");
    return BootWithModel(card.path(), [&](Sim &s) {
        CONFIG_ClearModelMixing();
        Model.protocol = protocol;
        Model.num_channels = m.channels;
        Model.fixed_id = m.fixed_id;
        Model.tx_power = TXPOWER_150mW;
        for (auto [n, v] : m.options) Model.proto_opts[n] = v;
        if (m.more) m.more(s);
    });
}

std::vector<Cc2500Packet> Cc2500Packets(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<Cc2500Packet> out;
    std::array<int, 0x40> regs;
    regs.fill(-1);
    // Starts at 0 even when from is later, so that registers written earlier are known; only the
    // packets before from are left out.
    for (size_t i = 0; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != CC2500 || f.bytes.size() < 2 || (f.bytes[0] & CC2500_READ)) continue;
        const uint8_t address = f.bytes[0] & 0x3F;
        if (address == CC2500_3F_FIFO) {
            if (i >= from) {
                const uint8_t channel = regs[CC2500_0A_CHANNR] < 0 ? 0xFF : static_cast<uint8_t>(regs[CC2500_0A_CHANNR]);
                out.push_back({f.time_ms, channel, std::vector<uint8_t>(f.bytes.begin() + 1, f.bytes.end()), regs});
            }
        } else if (f.bytes[0] & CC2500_BURST) {
            // A burst fills successive registers: two data bytes sent to 0x0A land in 0x0A and
            // 0x0B. Bytes that would pass 0x3F are dropped.
            for (size_t k = 1; k < f.bytes.size() && address + k - 1 < regs.size(); k++) regs[address + k - 1] = f.bytes[k];
        } else {
            regs[address] = f.bytes[1];
        }
    }
    return out;
}

}  // namespace orvane_test
