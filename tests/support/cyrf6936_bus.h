// CYRF6936 traffic as the protocol tests read it: the packets written to the transmit buffer, each
// with the RF channel tuned last before it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "support/radio.h"

namespace orvane_test {

using CyrfPacket = SentPacket;

// The packets among frames[from...]; channels tuned before from count.
std::vector<CyrfPacket> CyrfPackets(const std::vector<BusFrame> &frames, size_t from = 0);

}  // namespace orvane_test
