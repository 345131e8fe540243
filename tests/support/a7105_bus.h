// A7105 traffic as the protocol tests read it, and a firmware booted with the A7105 fitted.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/radio.h"
#include "support/sim.h"

namespace orvane_test {

struct A7105Packet {
    uint32_t time;
    uint8_t channel;  // written with it ([PLL_I] right after the FIFO)
    std::vector<uint8_t> bytes;
};

// The packets written to the FIFO among frames[from...].
std::vector<A7105Packet> A7105Packets(const std::vector<BusFrame> &frames, size_t from = 0);
// The packets sent over ms of virtual time.
std::vector<A7105Packet> A7105PacketsDuring(Sim &sim, uint32_t ms);
// Bytes first..last of a packet, as "A0 0B 12".
std::string PacketBytes(const A7105Packet &p, size_t first, size_t last);
// The chip ids written among frames[from...], in order.
std::vector<uint32_t> A7105Ids(const std::vector<BusFrame> &frames, size_t from = 0);

// Boots on the card with the A7105 fitted and the model on protocol: mixing cleared (every channel
// at 0 until setup gives it mixers), power 150 mW, no fixed id; setup may change the model further
// and queue the chip's answers. The protocol starts at 100 ms.
std::unique_ptr<Sim> BootA7105Model(const Card &card, uint8_t protocol, const std::function<void(Sim &)> &setup = {});

}  // namespace orvane_test
