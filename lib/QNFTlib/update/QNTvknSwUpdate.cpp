#include "QNFTlib/update/QNTvknSwUpdate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/mount/QNTlinuxMount.h"
#include "QNFTlib/pipe/QNTpipe.h"
#include "QNFTlib/pipe/QNTpipeErrors.h"
#include "QNFTlib/pipe/QNTpipeFileSource.h"
#include "QNFTlib/pipe/QNTpipeMemDest.h"
#include "QNFTlib/pipe/QNTpiper.h"
#include "QNFTlib/pipe/QNTtarDecoderProc.h"
#include "QNFTlib/pipe/QNTzlibInflateProc.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdPrg.h"
#include "platform/blockdev/BlockDevices.h"
#include "platform/system/SystemControl.h"

namespace {

bool isEmpty(const char* s) { return s == nullptr || *s == '\0'; }

// The stages every chain over an archive begins with: the file, its gzip stream and the
// tar blocks inside it.
struct ArchiveReader {
  explicit ArchiveReader(const char* path) : source(path) {}

  int init() { return outer.init(QNTzlibInflateProc::kGzip); }
  void addTo(QNTpiper& piper) {
    piper.add(source);
    piper.add(outer);
    piper.add(tar);
  }
  // Selects the member that begins now when it is the first with the given name; the
  // header, or null.
  const uint8_t* selectIfNamed(const char* name) {
    const uint8_t* header = tar.takeNewHeader();
    if (header != nullptr && !taken &&
        std::strcmp(QNTtarDecoderProc::memberName(header), name) == 0) {
      tar.selected = true;
      taken = true;
    }
    return tar.selected ? header : nullptr;
  }

  QNTpipeFileSource source;
  QNTzlibInflateProc outer;
  QNTtarDecoderProc tar;
  bool taken = false;
};

// The last stage of the check: the version text is collected, the image inflated and
// dropped as it passes, so one pass over the archive reads the record and measures the
// image. A damaged image is remembered rather than stopping the pass, so that a damaged
// outer stream or a malformed record still gives its own answer first.
struct MemberCheck : QNTpipeProcessor {
  enum Member { kOther, kVersion, kImage };
  static constexpr int kScratchSize = 65536;

  int init() {
    const int r = image.init(QNTzlibInflateProc::kGzip);
    image.forward = false;
    return r;
  }
  int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override {
    if (current == kVersion) return text.process(in, out);
    if (current == kImage) inflate(in);
    in.sourceRead(in.sourceLen());
    return 0;
  }
  // Takes every byte offered (the member may end in this step): the output is dropped
  // after it was watched, so every call consumes input or produces output until the
  // input is gone.
  void inflate(QNTpipeSrc& in) {
    while (imageError == 0 && in.sourceLen() > 0) {
      const int32_t before = in.sourceLen();
      const uint8_t* produced = scratch.destPtr();
      const int32_t r = image.process(in, scratch);
      if (r < 0) imageError = r;
      if (r > 0) watch(produced, static_cast<size_t>(r));
      if (r == 0 && in.sourceLen() == before) imageError = QNNpipeError::kInflateError;
    }
  }
  // The image's CRC-32 for the read-back after programming, and every sector that could
  // be a boot record (its signature at the end) for the image's partition table.
  void watch(const uint8_t* bytes, size_t n) {
    crc = crc32(crc, bytes, static_cast<uInt>(n));
    while (n > 0) {
      const size_t part = std::min(n, sector.size() - sectorFill);
      std::memcpy(sector.data() + sectorFill, bytes, part);
      sectorFill += part;
      bytes += part;
      n -= part;
      if (sectorFill < sector.size()) break;
      if (sector[510] == 0x55 && sector[511] == 0xaa && records.size() < kMaxRecords)
        records.emplace(sectorIndex, sector);
      ++sectorIndex;
      sectorFill = 0;
    }
  }

  // More boot records than any flash layout chains; the rest of an image is data.
  static constexpr size_t kMaxRecords = 256;
  using Sector = std::array<uint8_t, platform::kPartitionSectorSize>;

  Member current = kOther;
  bool imageSeen = false;
  int32_t imageError = 0;
  QNTpipeMemDest text{QNTvknSwVersion::kMaxFileSize};
  QNTzlibInflateProc image;
  QNTpipe scratch{kScratchSize};
  uLong crc = crc32(0L, Z_NULL, 0);
  Sector sector{};
  size_t sectorFill = 0;
  uint64_t sectorIndex = 0;
  std::map<uint64_t, Sector> records;
};

}  // namespace

void QNTvknSwUpdate::progress(int32_t) {}

QNTvknSwUpdate::~QNTvknSwUpdate() = default;

void QNTvknSwUpdate::pause(int64_t microseconds) { QNFptsleepUs(microseconds); }

void QNTvknSwUpdate::reset() {
  record_ = QNTvknSwVersion();
  archivePath_.clear();
  percent_ = 0;
  imageSize_ = 0;
  imageCrc_ = 0;
  imagePartitions_.clear();
  duration_ = 0;
}

void QNTvknSwUpdate::deleteArchive() {
  if (!archivePath_.isEmpty()) QNTfileSystem().remove(archivePath_);
}

void QNTvknSwUpdate::discardArchive() {
  if (archivePath_.isEmpty()) return;
  QNTfileSystem().remove(archivePath_);
  archivePath_.clear();
}

int QNTvknSwUpdate::checkArchive(const char* path, int64_t& size) {
  ArchiveReader archive(path);
  MemberCheck check;
  if (archive.init() != 0 || check.init() != 0) return QNNupdateError::kUnreadable;
  QNTpiper piper(kPipeSize);
  archive.addTo(piper);
  piper.add(check);
  int r = 0;
  bool versionSeen = false;
  while ((r = piper.step()) == 0) {
    const uint8_t* header = archive.tar.takeNewHeader();
    if (header == nullptr) continue;
    const char* name = QNTtarDecoderProc::memberName(header);
    if (std::strcmp(name, kVersionMember) == 0) {
      // The text is collected in memory: a member larger than a version file is refused.
      if (archive.tar.memberSize() + check.text.length() > QNTvknSwVersion::kMaxFileSize) {
        return QNNupdateError::kMalformed;
      }
      // A second record could say what the first does not.
      if (versionSeen) return QNNupdateError::kUnreadable;
      versionSeen = true;
      check.current = MemberCheck::kVersion;
      archive.tar.selected = true;
    } else if (std::strcmp(name, kImageMember) == 0) {
      // Only one image: the one checked here is the one programming writes.
      if (check.imageSeen) return QNNupdateError::kUnreadable;
      check.imageSeen = true;
      check.current = MemberCheck::kImage;
      archive.tar.selected = true;
    } else {
      check.current = MemberCheck::kOther;
    }
  }
  // Only a complete outer stream has had its CRC-32 checked.
  if (r < 0 || !archive.outer.finished()) return QNNupdateError::kUnreadable;
  if (record_.parse(check.text.buffer()) != 0) return QNNupdateError::kMalformed;
  if (check.imageError != 0) return QNNupdateError::kUnreadable;
  if (!check.image.finished()) return QNNupdateError::kImageIncomplete;
  size = static_cast<int64_t>(check.image.inflated());
  imageCrc_ = static_cast<uint32_t>(check.crc);
  imagePartitions_ = platform::imagePartitionNumbers(
      [&check](uint64_t sector, uint8_t* bytes) {
        const auto found = check.records.find(sector);
        if (found == check.records.end()) return false;
        std::memcpy(bytes, found->second.data(), found->second.size());
        return true;
      },
      static_cast<uint64_t>(size));
  return 0;
}

int QNTvknSwUpdate::openArchive(const char* path) {
  reset();
  if (isEmpty(path)) return QNNupdateError::kBadArgument;
  int64_t size = 0;
  int r = checkArchive(path, size);
  // The size is counted, not taken from the trailer, so a 4 GiB image cannot pass as
  // an empty one; the percentage divides by it.
  if (r == 0 && (size <= 0 || size > kMaxImageSize)) r = QNNupdateError::kImageSize;
  if (r != 0) {
    reset();
    return r;
  }
  imageSize_ = static_cast<int32_t>(size);
  archivePath_ = path;
  return 0;
}

int QNTvknSwUpdate::program(const char* archivePath, const char* devicePath, int64_t offset) {
  percent_ = 0;
  duration_ = 0;
  const int64_t start = QNFtickUs();
  // A simulated programming writes nothing, and cannot: it reads the device only.
  const bool writable = simulatedTime_ <= 0;
  const int fd = platform::blockDevices().open(devicePath != nullptr ? devicePath : "", writable);
  if (fd < 0) return QNNupdateError::kCannotOpenDevice;
  if (offset > 0 && lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    close(fd);
    return QNNupdateError::kSeekFailed;
  }
  if (isEmpty(archivePath)) {
    close(fd);
    return QNNupdateError::kCannotOpen;
  }
  int r = 0;
  {
    ArchiveReader archive(archivePath);
    QNTzlibInflateProc image;
    QNTvknSwUpdPrg programmer(*this, fd, kBlockSize);
    r = archive.init();
    if (r == 0) r = image.init(QNTzlibInflateProc::kGzip);
    QNTpiper piper(kPipeSize);
    archive.addTo(piper);
    piper.add(image);
    piper.add(programmer);
    while (r == 0 && (r = piper.step()) == 0) archive.selectIfNamed(kImageMember);
    // An archive that changed since it was opened may end before its image does.
    if (r == 1) r = image.finished() ? 0 : QNNupdateError::kImageIncomplete;
  }
  if (r == 0 && writable) r = readBack(fd, offset);
  close(fd);
  if (r == 0) {
    percent_ = 100;
    duration_ = QNFtickUs() - start;
  }
  return r;
}

int QNTvknSwUpdate::readBack(int fd, int64_t offset) const {
  std::vector<uint8_t> block(kBlockSize);
  uLong crc = crc32(0L, Z_NULL, 0);
  for (int64_t done = 0; done < imageSize_;) {
    const auto want = static_cast<size_t>(std::min<int64_t>(kBlockSize, imageSize_ - done));
    const ssize_t got = pread(fd, block.data(), want, static_cast<off_t>(offset + done));
    if (got <= 0) return QNNupdateError::kReadBackDiffers;
    crc = crc32(crc, block.data(), static_cast<uInt>(got));
    done += got;
  }
  return static_cast<uint32_t>(crc) == imageCrc_ ? 0 : QNNupdateError::kReadBackDiffers;
}

int64_t QNTvknSwUpdate::deviceSize(const char* device) {
  const int fd = platform::blockDevices().open(device != nullptr ? device : "", false);
  if (fd < 0) return QNNupdateError::kCannotOpenDevice;
  const off_t size = lseek(fd, 0, SEEK_END);
  close(fd);
  return size < 0 ? QNNupdateError::kCannotOpenDevice : static_cast<int64_t>(size);
}

int QNTvknSwUpdate::checkFits(const char* target) const {
  const int64_t size = deviceSize(target);
  if (size < 0) return static_cast<int>(size);
  return imageSize_ <= size ? 0 : QNNupdateError::kImageSize;
}

int QNTvknSwUpdate::checkTarget(const char* target, int32_t kind) const {
  if (archivePath_.isEmpty()) return QNNupdateError::kNotReady;
  if (isEmpty(target)) return QNNupdateError::kBadArgument;
  if (record_.kind != kind) return QNNupdateError::kWrongKind;
  // Nothing is written, nor anything unmounted, for an image that cannot fit.
  return checkFits(target);
}

int QNTvknSwUpdate::programPartition(const char* target) {
  if (const int r = checkTarget(target, QNTvknSwVersion::kPartition); r != 0) return r;
  if (const int r = QNTlinuxMount().umount(target, true); r != 0) return r;
  const int r = program(archivePath_.text(), target, 0);
  (void)platform::systemControl().syncDisks();
  return r;
}

int QNTvknSwUpdate::programFullImage(const char* target) {
  if (const int r = checkTarget(target, QNTvknSwVersion::kFullImage); r != 0) return r;
  const int mounted = QNTlinuxMount().mountedCount(target);
  if (mounted < 0) return mounted;
  if (mounted > 0) return QNNupdateError::kStillMounted;
  const int r = program(archivePath_.text(), target, 0);
  (void)platform::systemControl().syncDisks();
  if (r != 0) return r;
  switch (platform::blockDevices().rereadPartitions(target)) {
    case platform::PartitionReread::cannotOpen: return QNNupdateError::kCannotOpenDevice;
    case platform::PartitionReread::refused: return QNNupdateError::kRereadRefused;
    default: return 0;
  }
}

int QNTvknSwUpdate::programTarget(const char* target) {
  if (archivePath_.isEmpty()) return QNNupdateError::kNotReady;
  if (isEmpty(target)) return QNNupdateError::kBadArgument;
  switch (record_.kind) {
    case QNTvknSwVersion::kPartition: return programPartition(target);
    case QNTvknSwVersion::kFullImage: return programFullImage(target);
    case QNTvknSwVersion::kAppFiles: return QNNupdateError::kAppFiles;
    default: return QNNupdateError::kNotReady;
  }
}

int QNTvknSwUpdate::programAppFiles(const char* target) {
  if (archivePath_.isEmpty()) return QNNupdateError::kNotReady;
  if (isEmpty(target)) return QNNupdateError::kBadArgument;
  return record_.kind == QNTvknSwVersion::kAppFiles ? QNNupdateError::kAppFiles
                                                    : QNNupdateError::kWrongKind;
}
