// The memory card: a host directory, plus the one directory listing the firmware may hold open.
#pragma once

#include <stdio.h>

int FS_Mount(void);
int FS_OpenDir(const char *path);
// Next entry name, cut to 12 characters; 0 at the end of the listing. Entries come in byte order
// of their full host names, so that listings (and the numbers derived from them, such as the
// language numbers) are the same on every host file system.
int FS_ReadDir(char *name);
void FS_CloseDir(void);
// Keeps the file's size but zeroes its contents, then rewinds.
void fempty(FILE *file);

// Replacing a file without ever leaving it half written.
//
// FS_OpenForWrite(path) returns a stream on a new temporary file in the folder of path (null when
// it cannot be created). The caller writes the whole new content to it, then ends with exactly
// one of:
//   FS_CommitWrite(f): flushes, syncs to the disk, closes, and renames the temporary file over
//     path. Returns 1 on success. On any failure (a write error seen by the stream, a full disk,
//     a failed rename) it removes the temporary file and returns 0; path keeps its old content
//     (or stays absent).
//   FS_AbortWrite(f): closes and removes the temporary file; path is untouched.
// A new file gets the mode of the file it replaces (0644 when there was none). At most
// FS_MAX_PENDING_WRITES writes may be open at once; further opens return null.
enum : int { FS_MAX_PENDING_WRITES = 4 };
FILE *FS_OpenForWrite(const char *path);
int FS_CommitWrite(FILE *file);
void FS_AbortWrite(FILE *file);
