// In-place helpers on NUL-terminated texts and a sleep wrapper. The case
// functions change ASCII letters only (POSIX locale); the library's Latin-1
// case rules belong to the strings (QNTcharTable.h).
#pragma once

// Every character up to the NUL through toupper; null does nothing.
void QNFstrupr(char* s);
// The same with tolower.
void QNFstrlwr(char* s);
// Reverses the characters up to the NUL in place; null does nothing.
void QNFstrrev(char* s);
// Suspends the calling thread through usleep; its result (0, or -1 and errno).
int QNFsleepUs(unsigned int microseconds);
