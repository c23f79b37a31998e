// The error band of the software update: the update engine, the version files and the
// flash layout (-5821 to -5849). Codes of the pipes, the tar decoder, the inflate
// processor and the mount table pass through unchanged and keep their own bands.
#pragma once

namespace QNNupdateError {

constexpr int kRenameFailed = -5821;        // the temporary version file could not be renamed
constexpr int kReadBackDiffers = -5822;     // a version file or programmed image reads back wrong
constexpr int kNoExecBankIndex = -5823;     // the executing bank is not mounted and no index given
constexpr int kForeignDevice = -5824;       // a mount point is mounted from outside the layout
constexpr int kNothingMounted = -5825;      // nothing mounted and no device name given
constexpr int kStillMounted = -5826;        // a partition of the target is mounted (full image)
constexpr int kNoConfigBackup = -5827;      // no configuration backup folder to restore from
constexpr int kCopyFailed = -5828;          // copying a boot or configuration file failed
constexpr int kBackupCreateFailed = -5829;  // the configuration backup folder cannot be made
constexpr int kBackupClearFailed = -5830;   // an earlier backup cannot be removed
constexpr int kWrongKind = -5831;           // the archive's kind does not fit the operation
constexpr int kWriteFailed = -5832;         // writing or syncing a block failed
constexpr int kRereadRefused = -5833;       // the kernel refused to re-read the partition table
constexpr int kSeekFailed = -5834;
constexpr int kCannotOpenDevice = -5835;
constexpr int kImageIncomplete = -5836;  // the archive ends before the complete "image.gz"
constexpr int kAppFiles = -5837;         // application-file archives cannot be installed
constexpr int kRemountFailed = -5838;
constexpr int kBootRenameFailed = -5839;  // the temporary boot configuration could not be renamed
constexpr int kNotReady = -5840;          // no archive / layout not initialised / empty record
constexpr int kMarkerFailed = -5841;      // the bank marker could not be created or removed
constexpr int kImageSize = -5842;         // empty, 2 GiB or more, or larger than its target
constexpr int kBadDeviceName = -5843;
constexpr int kUnreadable = -5844;  // the archive cannot be read or decoded, or repeats a member
constexpr int kTempCreateFailed = -5845;
constexpr int kCannotOpen = -5846;  // a file to read back cannot be opened; no archive path
constexpr int kMalformed = -5847;   // a version text or "grub.version" is malformed
constexpr int kVersionFileMissing = -5848;
constexpr int kBadArgument = -5849;  // empty path, directory or target; a bad number

}  // namespace QNNupdateError
