// The error bands of the pipe module: the pipes and their file and memory stages, the
// inflate processor and the tar decoder. Not for misuse of a pipe, which is a
// programming error thrown as an int: kThrowBadCount or kThrowDeadSink.
#pragma once

namespace QNNpipeError {

// Thrown (as int) by a pipe that is misused.
constexpr int kThrowBadCount = 1;  // a negative count, or more than the pipe holds
constexpr int kThrowDeadSink = 2;  // a write into the dead sink

// Pipes and the library's stages.
constexpr int kShortWrite = -7046;    // a file destination wrote fewer bytes than it had
constexpr int kMemoryLimit = -7047;   // a memory destination would grow beyond its limit
constexpr int kFileNotOpen = -7048;   // the file of a file source or destination did not open
constexpr int kTooFewStages = -7049;  // a chain needs a source and a destination

// Inflate processor.
constexpr int kInflateBadCheck = -7141;  // a gzip trailer's CRC-32 or length differs from the data
constexpr int kInflateBadState = -7142;
constexpr int kInflateError = -7143;  // zlib reported corrupt data or another failure
constexpr int kInflateNoOutput = -7144;
constexpr int kInflateAfterEnd = -7145;  // bytes after the end of the stream (one gzip member only)
constexpr int kInflateNotInit = -7146;
constexpr int kInflateBadHeader = -7147;  // not a gzip header, or not deflate, or reserved flags
constexpr int kInflateInitFailed = -7148;
constexpr int kInflateBadMode = -7149;

// Tar decoder.
constexpr int kTarBadHeader = -7241;  // a block that is neither a header nor the end mark
constexpr int kTarBadState = -7242;
constexpr int kTarNumberHigh = -7243;    // a numeric field starts with a byte of 0x80 or more
constexpr int kTarNumberDigit = -7244;   // a numeric field holds a byte that is no octal digit
constexpr int kTarNumberEnd = -7245;     // a numeric field does not end in NUL
constexpr int kTarUnterminated = -7247;  // a name or text field holds no NUL
constexpr int kTarBadType = -7248;
constexpr int kTarBadChecksum = -7249;

}  // namespace QNNpipeError
