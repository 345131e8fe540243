// Translations of the built-in texts.
#pragma once

#include <stdint.h>

const char *_tr(const char *text);
void CONFIG_ReadLang(uint8_t n);
// Off (0) makes _tr return the English texts until it is switched on again.
void CONFIG_EnableLanguage(int on);
