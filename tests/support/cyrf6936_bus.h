// CYRF6936 traffic as the protocol tests read it: the packets written to the transmit buffer, each
// with the RF channel tuned last before it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "support/radio.h"

namespace orvane_test {

struct CyrfPacket {
    uint32_t time;
    uint8_t channel;  // 0xFF: none tuned yet
    std::vector<uint8_t> bytes;
};

// The packets among frames[from...]; channels tuned before from count.
std::vector<CyrfPacket> CyrfPackets(const std::vector<BusFrame> &frames, size_t from = 0);

}  // namespace orvane_test
