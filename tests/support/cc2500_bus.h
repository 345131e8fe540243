// CC2500 protocol runs as the tests set them up and read them: a model on a card with the chip
// fitted, and the packets written to the transmit FIFO, each with the registers as they were
// written last before it (the channel among them).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "support/radio.h"
#include "support/sim.h"

namespace orvane_test {

// What a test varies about the model.
struct Cc2500Model {
    uint8_t channels = 8;
    uint32_t fixed_id = 0;
    std::vector<std::pair<int, int16_t>> options;
    std::function<void(Sim &)> more;  // further settings, chip answers

    Cc2500Model &with_channels(uint8_t n) { channels = n; return *this; }
    Cc2500Model &with_id(uint32_t id) { fixed_id = id; return *this; }
    Cc2500Model &with_option(int n, int16_t v) { options.push_back({n, v}); return *this; }
    Cc2500Model &with(std::function<void(Sim &)> settings) { more = std::move(settings); return *this; }
};

// Boots on the card with the CC2500 fitted, the model on the protocol (mixers cleared, 150 mW,
// then the settings of m); the protocol starts at 100 ms.
std::unique_ptr<Sim> StartCc2500(const Card &card, uint8_t protocol, const Cc2500Model &m);

struct Cc2500Packet {
    uint32_t time;
    uint8_t channel;  // CHANNR; 0xFF: none written yet
    std::vector<uint8_t> bytes;
    std::array<int, 0x40> regs;  // by address; -1: not written yet
};

// The packets among frames[from...]; registers written before from count.
std::vector<Cc2500Packet> Cc2500Packets(const std::vector<BusFrame> &frames, size_t from = 0);

}  // namespace orvane_test
