// The memory card: a host directory, plus the one directory listing the firmware may hold open.
#pragma once

#include <stdio.h>

int FS_Mount(void);
int FS_OpenDir(const char *path);
// Next entry name, cut to 12 characters; 0 at the end of the listing.
int FS_ReadDir(char *name);
void FS_CloseDir(void);
// Keeps the file's size but zeroes its contents, then rewinds.
void fempty(FILE *file);
