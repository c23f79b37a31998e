// Result codes of the zip module's archive wrappers QNTzipfile and QNTunzipfile
// (band -8249 to -8238).
#pragma once

inline constexpr int kZipEntryTooLarge = -8238;  // an entry inflates beyond the extraction limit
inline constexpr int kZipEntryNotFound = -8239;  // the named entry is not in the archive
inline constexpr int kZipNotOpened = -8240;      // no archive was opened
inline constexpr int kZipCannotFinish = -8241;   // closing the archive failed
inline constexpr int kZipCannotCloseEntry = -8242;
inline constexpr int kZipCannotWriteEntry = -8243;
inline constexpr int kZipReadFailed = -8244;  // archive structure, entry data, CRC or a source file
inline constexpr int kZipCannotOpen = -8245;  // an archive or a source file
inline constexpr int kZipCannotStartEntry = -8246;
inline constexpr int kZipCannotCreate = -8247;  // the archive or a target file
inline constexpr int kZipBadName =
    -8248;  // empty, beginning with a blank, or absolute under a base folder
inline constexpr int kZipBadArgument =
    -8249;  // empty path, no members, name list of another length
