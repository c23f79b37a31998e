#include "QNFTlib/update/QNTvknSwUpdate.h"

#include <cstring>
#include <unistd.h>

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
  // Selects the member that begins now when it has the given name; the header, or null.
  const uint8_t* selectIfNamed(const char* name) {
    const uint8_t* header = tar.takeNewHeader();
    if (header != nullptr && std::strcmp(QNTtarDecoderProc::memberName(header), name) == 0)
      tar.selected = true;
    return tar.selected ? header : nullptr;
  }

  QNTpipeFileSource source;
  QNTzlibInflateProc outer;
  QNTtarDecoderProc tar;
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
  // Takes every byte offered (the member may end in this step): the output is dropped,
  // so every call consumes input or produces output until the input is gone.
  void inflate(QNTpipeSrc& in) {
    while (imageError == 0 && in.sourceLen() > 0) {
      const int32_t before = in.sourceLen();
      const int32_t r = image.process(in, scratch);
      if (r < 0) imageError = r;
      if (r == 0 && in.sourceLen() == before) imageError = QNNpipeError::kInflateError;
    }
  }

  Member current = kOther;
  bool imageSeen = false;
  int32_t imageError = 0;
  QNTpipeMemDest text{QNTvknSwVersion::kMaxFileSize};
  QNTzlibInflateProc image;
  QNTpipe scratch{kScratchSize};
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
  while ((r = piper.step()) == 0) {
    const uint8_t* header = archive.tar.takeNewHeader();
    if (header == nullptr) continue;
    const char* name = QNTtarDecoderProc::memberName(header);
    if (std::strcmp(name, kVersionMember) == 0) {
      // The text is collected in memory: a member larger than a version file is refused.
      if (archive.tar.memberSize() + check.text.length() > QNTvknSwVersion::kMaxFileSize) {
        return QNNupdateError::kMalformed;
      }
      check.current = MemberCheck::kVersion;
      archive.tar.selected = true;
    } else if (std::strcmp(name, kImageMember) == 0 && !check.imageSeen) {
      // The first image is the one programming writes.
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
  close(fd);
  if (r == 0) {
    percent_ = 100;
    duration_ = QNFtickUs() - start;
  }
  return r;
}

int QNTvknSwUpdate::checkTarget(const char* target, int32_t kind) const {
  if (archivePath_.isEmpty()) return QNNupdateError::kNotReady;
  if (isEmpty(target)) return QNNupdateError::kBadArgument;
  return record_.kind == kind ? 0 : QNNupdateError::kWrongKind;
}

int QNTvknSwUpdate::programPartition(const char* target) {
  if (const int r = checkTarget(target, QNTvknSwVersion::kPartition); r != 0) return r;
  if (const int r = QNTlinuxMount().umount(target, true); r != 0) return r;
  const int r = program(archivePath_.text(), target, 0);
  platform::systemControl().syncDisks();
  return r;
}

int QNTvknSwUpdate::programFullImage(const char* target) {
  if (const int r = checkTarget(target, QNTvknSwVersion::kFullImage); r != 0) return r;
  const int mounted = QNTlinuxMount().mountedCount(target);
  if (mounted < 0) return mounted;
  if (mounted > 0) return QNNupdateError::kStillMounted;
  const int r = program(archivePath_.text(), target, 0);
  platform::systemControl().syncDisks();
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
