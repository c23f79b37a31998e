// Checks that tell plain ASCII, UTF-8, ANSI (Windows-1252) and DOS (code page 437)
// texts apart, for texts from old configuration files and other devices. They judge
// UTF-8 by the same decoder as the converters. Not for converting: see
// QNTlegacyToUTF8 and the converters.
#pragma once

// True when a byte of 128 or more occurs; false for null.
bool QNFhasHighBytes(const char* text);

// -3 for null, -1 when the text is not valid UTF-8; else the highest level met: 0
// only ASCII, 1 two-byte sequences up to U+00FF, 2 other two-byte sequences, 3
// three-byte and 4 four-byte sequences.
int QNFutf8Level(const char* text);

// Whether a UTF-8 text fits the legacy code pages: 0 plain ASCII, 7 both, 3 only
// ANSI, 5 only DOS, 1 neither; kCharsetNullText, kCharsetShortSequence or
// kCharsetBadLead when it is null or not UTF-8.
int QNFutf8Fit(const char* text);

// 0 ASCII, 1 UTF-8 that both code pages can hold, 2 ANSI, 3 DOS: a text that is not
// such UTF-8 is judged by which code page's umlauts it holds more of.
int QNFguessCharset(const char* text);
