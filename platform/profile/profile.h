// Private profile files: bracketed sections of key=value lines. Sections and keys match
// without regard to case; other lines and comments are kept; the first write creates the
// file. The calls made while one message is handled read the file once and write it back
// once, atomically, when the handling ends; what another program (another copy, an editor)
// wrote in the file meanwhile is kept, but for the keys written. A bare file name lives in
// the user's configuration directory ($XDG_CONFIG_HOME, else ~/.config). Only a regular file
// of at most 4 MiB is read or written over; anything else reads as a missing file, and stderr
// says why.
#pragma once

#include "platform/windows/win_types.h"

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName);
// A null value removes the key; a null key removes the section. CR and LF never reach the
// file. Answers FALSE when the file could not be read or written; the old file is then
// unchanged. Inside a message the file is written when its handling ends, and a save that
// fails then is told on stderr only. With section, key and value all null, every write still
// waiting is made now, and FALSE tells that a save failed (or could not be made), as stderr
// does.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// The last save that failed, as a person reads it: the file's path, a line break and the
// reason; empty when the last save went well. Cut to size - 1 characters; answers the count.
int GetProfileSaveFailure(char* buffer, int size);
