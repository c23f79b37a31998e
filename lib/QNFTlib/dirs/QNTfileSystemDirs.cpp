// The one-level removal and copy of QNTfileSystem, built on the directory reader.
#include <unistd.h>

#include "QNFTlib/dirs/QNTdirReader.h"
#include "QNFTlib/dirs/QNTdirsErrors.h"
#include "QNFTlib/files/QNTfileSystem.h"
#include "QNFTlib/print/QNTastrs.h"
#include "platform/board/Board.h"

namespace {

// Steps to the next entry, passing over entries whose status cannot be read (they
// count as entries that are not regular files); false at the end of the directory.
bool nextReadable(QNTdirReader& reader, bool& unreadableSeen) {
  while (!reader.next()) {
    if (reader.atEnd()) return false;
    unreadableSeen = true;
  }
  return true;
}

}  // namespace

int QNTfileSystem::removeFiles(const QNTastr& dir, bool removeDir) const {
  QNTastr path(dir);
  QNTdirReader reader;
  if (!reader.open(path)) return QNNdirError::kDirScanFailed;
  bool skipped = false;
  while (nextReadable(reader, skipped)) {
    if (!reader.isFile()) {
      if (!QNTdirReader::isDotEntry(reader.name().text())) skipped = true;
      continue;
    }
    if (unlink(platform::unitPath(reader.fullPath().text()).c_str()) != 0)
      return QNNdirError::kRemoveFileFailed;
  }
  if (!removeDir) return 0;
  if (skipped) return QNNdirError::kDirNotEmptied;
  return rmdir(platform::unitPath(path.text()).c_str()) == 0 ? 0 : QNNdirError::kRemoveDirFailed;
}

int QNTfileSystem::copyFiles(const QNTastr& srcDir, const QNTastr& dstDir, QNTastrs* errors) const {
  if (errors != nullptr) errors->clear();
  QNTastr path(srcDir);
  QNTdirReader reader;
  if (!reader.open(path)) {
    if (errors != nullptr) *errors << "Cannot start dir-scan on " << srcDir.text();
    return QNNdirError::kDirScanFailed;
  }
  QNTastr target(dstDir);
  target.removeSlash();
  target += "/";
  bool unreadable = false;
  while (nextReadable(reader, unreadable)) {
    if (!reader.isFile()) continue;
    QNTastr destination(target);
    destination += reader.name();
    const int rc = copy(reader.fullPath(), destination, errors);
    if (rc != 0) return rc;
  }
  return 0;
}
