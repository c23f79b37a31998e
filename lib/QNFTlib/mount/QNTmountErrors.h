// The error band of the mount table: queries of "/etc/mtab" and the mount, remount and
// unmount operations. Not for the small codes of the device-name splitters (-1 to -6).
#pragma once

namespace QNNmountError {

constexpr int kStillMounted = -8146;  // a file system is still mounted after an unmount
constexpr int kMountFailed = -8147;   // the mount or remount command failed
constexpr int kNoTable = -8148;       // "/etc/mtab" cannot be opened
constexpr int kNoName = -8149;        // a required name is missing (null or empty)

}  // namespace QNNmountError
