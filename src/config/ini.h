// The INI reader every configuration file goes through. The handler gets (user, section, name,
// value) and returns 1 to accept the line, -1 to reject it and stop, anything else to reject it.
#pragma once

#include <stdio.h>

typedef int (*ini_handler)(void *user, const char *section, const char *name, const char *value);

// -1 when the file cannot be opened, 0 when every line was accepted, else the first bad line.
int ini_parse(const char *path, ini_handler handler, void *user);
int ini_parse_file(FILE *file, ini_handler handler, void *user);
// ini_parse with translation switched off, so handlers see the untranslated texts.
int CONFIG_IniParse(const char *path, ini_handler handler, void *user);
