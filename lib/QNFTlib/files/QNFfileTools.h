// Two file-system helpers for plain NUL-terminated texts, for code that has no
// QNTfileSystem at hand: the kind of a path (optionally of a symbolic link itself) and
// the creation of every missing directory along a path. Not for copying or removing
// files (QNTfileSystem does that). Absolute unit paths resolve under the unit root.
#pragma once

#include <sys/types.h>

// Kinds reported by QNFfileType.
enum QNEfileType {
  kQNfileMissing = 0,
  kQNfileRegular = 1,
  kQNfileDirectory = 2,
  kQNfileSymlink = 3,
  kQNfileCharDevice = 4,
  kQNfileBlockDevice = 5,
  kQNfilePipe = 6,
  kQNfileOther = 7,
};

// With noFollow a symbolic link is examined itself (the only way to get kQNfileSymlink).
int QNFfileType(const char* path, bool noFollow);

// Creates every missing directory along path with mode (permission bits only). 0, or
// -1 null, empty or longer than 249 characters, -2 "/" alone, -3 a component exists and
// is not a directory (a symbolic link counts as not a directory), -4 a creation failed.
[[nodiscard]] int QNFmakePath(const char* path, mode_t mode);
