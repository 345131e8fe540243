// CC2500 traffic as the protocol tests read it: the packets written to the transmit FIFO, each
// with the registers as they were written last before it (the channel among them).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

#include "support/radio.h"

namespace orvane_test {

struct Cc2500Packet {
    uint32_t time;
    uint8_t channel;  // CHANNR; 0xFF: none written yet
    std::vector<uint8_t> bytes;
    std::array<int, 0x40> regs;  // by address; -1: not written yet
};

// The packets among frames[from...]; registers written before from count.
std::vector<Cc2500Packet> Cc2500Packets(const std::vector<BusFrame> &frames, size_t from = 0);

}  // namespace orvane_test
