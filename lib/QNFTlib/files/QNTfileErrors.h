// The error bands of the files module: file devices and input sources, the file-system
// utilities and the shell-command runner. Not for the output devices of the print
// module, which share the device band's meaning for -6842, -6847 and -6848.
#pragma once

namespace QNNfileError {

// File devices and input sources.
constexpr int kSeekFailed = -6838;  // positioning failed
constexpr int kCloseFailed = -6839;
constexpr int kNotSupported = -6840;  // operation not supported by this source
constexpr int kReadError = -6841;     // also: nothing left for peek, short whole-file read
constexpr int kNotOpen = -6842;
constexpr int kCannotOpen = -6843;
constexpr int kMustExist = -6844;     // QNTfileout::open: missing file; QNTfilein::read: not open
constexpr int kMustNotExist = -6845;  // the file exists but must not
constexpr int kNulByte = -6846;       // readAll met a NUL byte; the text stops before it
constexpr int kBadArgument = -6848;   // null or empty path, null buffer, negative length
constexpr int kEndOfInput = -6849;

// QNTfileout's own small codes.
constexpr int kOutNotOpen = -1;      // not open or null argument
constexpr int kOutWriteFailed = -2;  // the write or positioning failed

// File-system utilities.
constexpr int kCopyReadError = -7633;
constexpr int kCopyWriteError = -7634;
constexpr int kPathUnparsable = -7639;    // the path given to makeDirs cannot be parsed
constexpr int kNotADirectory = -7640;     // a path component exists but is not a directory
constexpr int kSystemCallFailed = -7644;  // unlink, mkdir, rmdir, chdir or rename failed
constexpr int kCopyDestination = -7645;   // the copy's destination cannot be opened
constexpr int kCopySource = -7646;        // the copy's source cannot be opened

// QNTfilePath parsing.
constexpr int kPathEmpty = -1;
constexpr int kPathTooManySeparators = -2;
constexpr int kPathDoubleSeparator = -3;
constexpr int kPathColon = -4;

// Shell commands.
constexpr int kShellEmptyPath = -5740;   // the path to list is empty
constexpr int kShellNoOutput = -5741;    // the command's output cannot be opened, or it failed
constexpr int kShellListOpen = -5743;    // the listing's output file cannot be opened
constexpr int kShellListFailed = -5744;  // the listing command failed
constexpr int kShellListShort = -5747;   // the listing command printed nothing
// The partition re-read of QNTnumberedDevices, in the same band.
constexpr int kRescanOpen = -5741;     // the device cannot be opened
constexpr int kRescanRefused = -5739;  // the device refused the re-read

}  // namespace QNNfileError
