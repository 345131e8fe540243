#include "support/cyrf6936_bus.h"

#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"

namespace orvane_test {

std::vector<CyrfPacket> CyrfPackets(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<CyrfPacket> out;
    uint8_t channel = 0xFF;
    for (size_t i = 0; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != CYRF6936 || f.bytes.size() < 2) continue;
        if (f.bytes.size() == 2 && f.bytes[0] == (CYRF_WRITE | CYRF_00_CHANNEL)) channel = f.bytes[1];
        if (i >= from && f.bytes[0] == (CYRF_WRITE | CYRF_20_TX_BUFFER))
            out.push_back({f.time_ms, channel, std::vector<uint8_t>(f.bytes.begin() + 1, f.bytes.end())});
    }
    return out;
}

}  // namespace orvane_test
