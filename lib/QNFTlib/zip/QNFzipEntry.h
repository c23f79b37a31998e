// The steps that every writer of zip archives in this module shares on minizip:
// starting an entry with its local time stamp and method, and copying an open file
// into the current entry. Not an archive class: QNTzipWriter and QNTzipfile are.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <zip.h>

// The entry time is the broken-down local time of when; the DOS date field and the
// attributes other than externalAttributes stay 0. Level 0 stores, -1..9 otherwise
// deflate at that level (-1: zlib's default), as a raw stream with 15 window bits,
// memory level 8 and the default strategy. Zip64 records only when large is set.
[[nodiscard]] bool QNFzipOpenEntry(zipFile zip, const char* name, std::time_t when, int level,
                                   uLong externalAttributes, bool large);

enum class QNTzipCopyResult { done, readFailed, writeFailed };

// Copies the rest of file into the current entry in blocks of blockSize bytes.
QNTzipCopyResult QNFzipCopyFile(zipFile zip, std::FILE* file, void* buffer, size_t blockSize);
