#include "config/language.h"

// Language files arrive with the configuration readers; until then the built-in texts stand.
const char *_tr(const char *text) { return text; }
void CONFIG_ReadLang(uint8_t /*n*/) {}
void CONFIG_EnableLanguage(int /*on*/) {}
