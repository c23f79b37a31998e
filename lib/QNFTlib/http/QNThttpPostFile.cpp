/*
 * Streams the content of a part into a file through stdio and deletes that file on destruction
 * while removeOnDestroy_ holds. open() and create() both end in openFile(), and write() needs one
 * of them to have succeeded. The closing write(nullptr, 0) closes the file but keeps its name, so
 * the destructor can still delete it.
 */
#include "QNFTlib/http/QNThttpPostFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/board/Board.h"

QNThttpPostFile::QNThttpPostFile(const QNThttpRequest& request, const char* fileName)
    : QNThttpPostBase(request) {
  open(fileName);
}

QNThttpPostFile::~QNThttpPostFile() {
  closeFile();
  if (removeOnDestroy_ && !fileName_.empty()) std::remove(platform::unitPath(fileName_).c_str());
}

void QNThttpPostFile::closeFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

int QNThttpPostFile::write(const char* data, int length) {
  if (file_ == nullptr) return -1;
  if (data == nullptr) {
    closeFile();
    return 0;
  }
  if (length <= 0) return 0;
  return std::fwrite(data, 1, static_cast<size_t>(length), file_) == static_cast<size_t>(length)
             ? 0
             : -2;
}

int QNThttpPostFile::open(const char* fileName) { return openFile(fileName, false); }

int QNThttpPostFile::create(const char* fileName) { return openFile(fileName, true); }

int QNThttpPostFile::openFile(const char* fileName, bool exclusive) {
  if (file_ != nullptr) {
    closeFile();
    if (removeOnDestroy_) std::remove(platform::unitPath(fileName_).c_str());
  }
  fileName_.clear();
  if (fileName == nullptr || *fileName == '\0') return 0;
  // O_EXCL refuses a name that exists already, while O_TRUNC empties the file found there.
  const int flags = exclusive ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                              : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  const int fd = ::open(platform::unitPath(fileName).c_str(), flags, 0600);
  if (fd < 0) return -1;
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    ::close(fd);
    // Just an exclusive open is sure to have made this file itself; otherwise an older file may
    // have been at the name.
    if (exclusive) ::unlink(platform::unitPath(fileName).c_str());
    return -1;
  }
  fileName_ = fileName;
  return 0;
}

void QNThttpPostFile::remove() {
  if (fileName_.empty()) return;
  closeFile();
  std::remove(platform::unitPath(fileName_).c_str());
  fileName_.clear();
}
