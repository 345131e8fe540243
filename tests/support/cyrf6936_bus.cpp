/*
 * Reads CYRF6936 packets off the recorded bus by giving PacketsOf the chip's channel and
 * transmit-buffer write addresses.
 */
#include "support/cyrf6936_bus.h"

#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"

namespace orvane_test {

std::vector<CyrfPacket> CyrfPackets(const std::vector<BusFrame> &frames, size_t from) {
    return PacketsOf(frames, CYRF6936, CYRF_WRITE | CYRF_00_CHANNEL, CYRF_WRITE | CYRF_20_TX_BUFFER, from);
}

}  // namespace orvane_test
