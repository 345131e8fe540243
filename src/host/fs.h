// The memory card: a host directory, plus the one directory listing the firmware may hold open.
#pragma once

#include <stdint.h>
#include <stdio.h>

// Makes the card the working directory and removes what saves cut short left there (temporary
// files of FS_OpenForWrite, in the card's root and its folders; nothing else). 1 on success.
int FS_Mount(void);
// The mounted card's folder as an absolute path; empty before a mount (and in USB mode).
const char *FS_MountedCard(void);
int FS_OpenDir(const char *path);
// Next entry name, cut to 12 characters; 0 at the end of the listing. Entries come in byte order
// of their full host names, so that listings (and the numbers derived from them, such as the
// language numbers) are the same on every host file system.
int FS_ReadDir(char *name);
void FS_CloseDir(void);
// Keeps the file's size but zeroes its contents, then rewinds.
void fempty(FILE *file);

// Opens an existing card file for reading ("r", "rb") or for reading and writing ("r+", "r+b");
// never creates one. Only regular files open: anything else of that name (a folder, a device, a
// FIFO, a link to one) counts as missing, and is reported once, so that no reader waits on it or
// reads it for ever. Null when the file cannot be opened.
FILE *FS_Open(const char *path, const char *mode);
// 1 when the card holds anything of that name, even something FS_Open refuses.
int FS_Exists(const char *path);

// Replacing a file without ever leaving it half written.
//
// FS_OpenForWrite(path, keep_old) returns a stream on a new temporary file in the folder of path
// (null when it cannot be created). The caller writes the whole new content to it, then ends with
// exactly one of:
//   FS_CommitWrite(f): flushes, syncs to the disk, closes, and renames the temporary file over
//     path. Returns FS_SAVED, or FS_SAVED_KEPT_OLD when the old file was kept (below). On any
//     failure (a write error, a full card, a failed rename) it removes the temporary file and
//     returns 0; path keeps its old content (or stays absent).
//   FS_AbortWrite(f): closes and removes the temporary file; path is untouched.
// With keep_old, the file being replaced is first kept beside itself as "<path>.bad" (the file
// did not read cleanly, and what it held must not disappear). There is only ever one such copy:
// when "<path>.bad" exists already and holds other bytes, nothing is written (null) until it has
// been dealt with.
// A new file gets the mode of the file it replaces (0644 when there was none). At most
// FS_MAX_PENDING_WRITES writes may be open at once; further opens return null. Temporary files
// are named "<path>.saving-XXXXXX"; those a cut-short run leaves go at the next FS_Mount.
enum : int { FS_MAX_PENDING_WRITES = 4, FS_SAVED = 1, FS_SAVED_KEPT_OLD = 2 };
FILE *FS_OpenForWrite(const char *path, int keep_old = 0);
int FS_CommitWrite(FILE *file);
void FS_AbortWrite(FILE *file);
// Why the last FS_OpenForWrite or FS_CommitWrite failed, for the pilot ("card full", ...).
const char *FS_LastError(void);

// Fault injection for tests of saving: a coming save fails as on a full card, at the step given:
// the creation of its temporary file, its n-th block written (n from 1, counted over the saves
// from now on; a block is at most FS_WRITE_BLOCK bytes), its sync, or its rename. The fault
// strikes once; FS_FAULT_NONE withdraws it.
enum FsFault : uint8_t { FS_FAULT_NONE, FS_FAULT_CREATE, FS_FAULT_WRITE, FS_FAULT_SYNC, FS_FAULT_RENAME };
enum : int { FS_WRITE_BLOCK = 512 };
void FS_InjectFault(FsFault step, unsigned n = 1);
