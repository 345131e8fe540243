// The radio monitor: what the model's protocol puts on the air, for the window's monitor line. It
// watches the radio bus through the same observer hooks the headless backend records (a packet is
// a frame that loads a chip's transmit buffer), and the trainer port's PPM frames and the USB
// joystick reports of the protocols without a chip.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Fed by the backends' observer hooks (tick context).
void MONITOR_OnBusSelect(int module, int selected);
void MONITOR_OnBusByte(uint8_t byte);
void MONITOR_OnPpm(unsigned notch_us, const volatile uint16_t *widths, int count);
void MONITOR_OnHidReport(const int8_t *report, uint8_t length);

// Two lines of text (main context): the running protocol, its module and the packets per second
// over the last 10 s; then the last packet's bytes in hex (the pulse widths of a PPM frame in
// microseconds). The text changes only when a packet goes out or the rate changes.
void MONITOR_Text(char *buf, size_t size);

// Packets seen since the start (for tests).
uint32_t MONITOR_PacketCount(void);
