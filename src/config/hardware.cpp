/*
 * Reads the hardware description into the transmitter record, which the parser hands to the
 * handler as its user pointer. Keys before the first section set the switches and the transmitter
 * id, and those under "modules" go to module_key. Unknown keys are accepted at the top, but an
 * unknown section or module key is refused.
 */
#include "config/hardware.h"

#include <string.h>
#include <strings.h>

#include "config/config_file.h"
#include "config/ini.h"
#include "host/inputs.h"
#include "host/stubs.h"

// The index is the module number used for the pin, amplifier and config entries, so the order
// matters.
const char *const MODULE_NAME[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};

namespace {
constexpr char SECTION_MODULES[] = "modules";
constexpr char MODULE_ENABLE_PIN[] = "enable";
constexpr char MODULE_HAS_PA[] = "has_pa";
constexpr char MODULE_CONFIG[] = "config";

// Module number of a key made of prefix, one separator character and a module name; -1 when the
// key has another prefix or names no known module.
int module_of(const char *key, const char *prefix) {
    // For "has_pa-cc2500" n is 6, the name starts at position 7 and the result is 2. A key no
    // longer than the prefix is refused before that position is read.
    const size_t n = strlen(prefix);
    if (strncasecmp(key, prefix, n) != 0 || strlen(key) <= n) return -1;
    for (int m = 0; m < TX_MODULE_LAST; m++)
        if (strcasecmp(key + n + 1, MODULE_NAME[m]) == 0) return m;
    return -1;
}

int module_key(TransmitterRecord *t, const char *name, const char *value) {
    if (strcasecmp(name, "force") == 0) {
        if (CONFIG_Number(value)) t->hw_flags |= HWFLAG_FORCE_MODULES;
        return 1;
    }
    int m = module_of(name, MODULE_ENABLE_PIN);
    // A pin that is not accepted matches neither prefix below and ends in the final return 0.
    if (m >= 0 && MCU_SetPin(&t->module_enable_pin[m], value)) return 1;
    m = module_of(name, MODULE_HAS_PA);
    if (m >= 0) {
        const uint8_t bit = static_cast<uint8_t>(1u << m);
        if (CONFIG_Number(value)) t->module_has_pa |= bit;
        else t->module_has_pa &= static_cast<uint8_t>(~bit);
        return 1;
    }
    m = module_of(name, MODULE_CONFIG);
    if (m >= 0) {
        int64_t v;
        // Read as hexadecimal, so "10" stores 16 and "100" is refused.
        if (!CONFIG_ReadNumber(value, 0, CONFIG_FieldMax(1), &v, 16)) return 0;
        t->module_config[m] = static_cast<uint8_t>(v);
        return 1;
    }
    return 0;
}

int hardware_handler(void *user, const char *section, const char *name, const char *value) {
    TransmitterRecord *t = static_cast<TransmitterRecord *>(user);
    if (!section[0]) {
        // Keys the firmware does not know are left for other builds of the hardware: accepted.
        if (strcasecmp(name, "extra-switches") == 0) {
            CHAN_SetSwitchCfg(value);
        } else if (strcasecmp(name, "txid") == 0) {
            int64_t v;
            if (!CONFIG_ReadNumber(value, 0, CONFIG_FieldMax(4), &v, 16)) return 0;
            t->txid = static_cast<uint32_t>(v);
        }
        return 1;
    }
    if (strcasecmp(section, SECTION_MODULES) == 0) return module_key(t, name, value);
    return 0;
}
}  // namespace

// Transmitter is not reset first: settings that the file leaves out keep their values.
void CONFIG_LoadHardware(void) { CONFIG_IniParse("hardware.ini", hardware_handler, &Transmitter); }
