// The software-update engine: checks an uploaded update archive (a gzip-compressed tar
// with "version.txt" and "image.gz") and streams its image onto a block device, the
// whole flash device for a full image or the alternate bank's partition for a partition
// image. Opening reads the version record and inflates the image to measure it and to
// check its CRC-32, in one pass over the archive; programming streams the archive again
// through file source, inflate, tar decoder, inflate and the flash programmer, one
// synced block at a time.
// Derive to watch the progress (progress() runs on the programming thread). Not a
// thread: QNTvknSwUpdateThread runs it on one.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/update/QNTvknSwVersion.h"

class QNTvknSwUpdate {
 public:
  static constexpr const char* kVersionMember = "version.txt";
  static constexpr const char* kImageMember = "image.gz";
  static constexpr int kPipeSize = 4096;
  static constexpr int kBlockSize = 102400;
  // Images must stay below 2 GiB: the size is held in 32 bits.
  static constexpr int64_t kMaxImageSize = INT32_MAX;
  // A full image overwrites the configuration partition: its files wait in the
  // backup folder meanwhile.
  static constexpr const char* kConfigDir = "/flash/conf";
  static constexpr const char* kBackupDir = "/tmp/confbak";
  // The configuration files worth keeping, in the order they are saved; ends with null.
  static const char* const kConfigFiles[];

  QNTvknSwUpdate() = default;
  QNTvknSwUpdate(const QNTvknSwUpdate&) = delete;
  QNTvknSwUpdate& operator=(const QNTvknSwUpdate&) = delete;
  // After every programmed block, with the percentage; empty here.
  virtual void progress(int32_t percent);
  virtual ~QNTvknSwUpdate();

  // Reads the record and measures the image: 0 (record, image size and path set),
  // -5849 empty path, -5844 unreadable or corrupt or with a second member of a name the
  // update reads, -5847 no or a malformed version text, -5836 no complete "image.gz",
  // -5842 an empty image or one of 2 GiB or more. The same pass takes the image's CRC-32
  // and reads the partition table at its start (imagePartitions()).
  [[nodiscard]] int openArchive(const char* path);
  void reset();
  // Removes the archive file when a path is set; the path stays.
  void deleteArchive();
  // Removes the archive file and forgets its path.
  void discardArchive();

  // Streams the archive's image onto the device from offset and reads it back: 0,
  // -5835, -5834, -5846, -5836 when the archive holds no complete image, -5822 when the
  // device does not read back as the image checked, or a chain's code unchanged.
  [[nodiscard]] int program(const char* archivePath, const char* devicePath, int64_t offset);
  // The size in bytes of a device or partition, or -5835 when it cannot be opened.
  static int64_t deviceSize(const char* device);
  // 0 when the image fits the device, -5842 when it is larger, -5835.
  [[nodiscard]] int checkFits(const char* target) const;
  int programPartition(const char* target);
  [[nodiscard]] int programFullImage(const char* target);
  [[nodiscard]] int programTarget(const char* target);
  [[nodiscard]] int programAppFiles(const char* target);

  // Copies the named files (a list ended by null) of the configuration folder into an
  // emptied backup folder that only this user can enter: the count of names that are
  // no regular file there, or -5849 no names, -5830 the earlier backup cannot be
  // removed, -5829 the folder cannot be made, -5828 a copy failed (the names before it
  // are saved). Whatever stands at the folder's name and is no folder, a symbolic link
  // above all, is removed first and never followed.
  [[nodiscard]] int saveConfig(const char* const* names);
  // Copies every regular file of the backup folder into the configuration folder and
  // removes the backup: 0, -5827 no backup folder (a symbolic link is none), -5828 a
  // copy failed (what was copied before stays). The copy's reasons go to errorText().
  [[nodiscard]] int restoreConfig();

  const QNTvknSwVersion& record() const { return record_; }
  const QNTastr& archivePath() const { return archivePath_; }
  int32_t percent() const { return percent_.load(); }
  int32_t imageSize() const { return imageSize_; }
  // The numbers of the partitions that the image's partition table lists (none for an
  // image without a table, a partition image for one).
  const std::vector<int>& imagePartitions() const { return imagePartitions_; }
  // Milliseconds; above 0 programming writes nothing and only waits each block's share.
  int32_t simulatedTime() const { return simulatedTime_; }
  void setSimulatedTime(int32_t ms) { simulatedTime_ = ms; }
  // Microseconds of the last successful programming.
  int64_t duration() const { return duration_; }
  QNTastrs& errorText() { return errorText_; }

 protected:
  // The wait of simulated programming; tests put in their own clock.
  virtual void pause(int64_t microseconds);

 private:
  friend class QNTvknSwUpdPrg;

  // One pass over the archive: the record read and the image measured.
  [[nodiscard]] int checkArchive(const char* path, int64_t& size);
  [[nodiscard]] int checkTarget(const char* target, int32_t kind) const;
  // The image's bytes on the device at offset against the CRC-32 of the check: 0 or -5822.
  [[nodiscard]] int readBack(int fd, int64_t offset) const;

  QNTvknSwVersion record_;
  QNTastr archivePath_;
  // Written by the programming thread, polled by its owner.
  std::atomic<int32_t> percent_{0};
  int32_t imageSize_ = 0;
  uint32_t imageCrc_ = 0;
  std::vector<int> imagePartitions_;
  int32_t simulatedTime_ = 0;
  int64_t duration_ = 0;
  QNTastrs errorText_;
};
