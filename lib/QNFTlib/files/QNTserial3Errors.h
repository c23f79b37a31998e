// The error codes of the Serial3 record streams (QNTwriteSerial3, QNTreadSerial3 and
// their file and memory variants). Not the codes of the records' users.
#pragma once

namespace QNNserial3Error {
constexpr int kReadError = -4243;     // the file could not be read (not its end)
constexpr int kShortWrite = -4244;    // a file write stored fewer bytes than asked
constexpr int kBadLength = -4245;     // an item announces a negative length
constexpr int kNotOpen = -4246;       // read or write on a file stream without an open file
constexpr int kCannotOpen = -4247;    // the file cannot be opened for reading
constexpr int kCannotCreate = -4248;  // the file cannot be created for writing
constexpr int kCutShort = -4249;      // an item ends before its header or its announced data
}  // namespace QNNserial3Error
