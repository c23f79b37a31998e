/*
 * Wraps the system's directory and file calls for QNTstr paths. The helper can remember a working
 * directory for its lifetime and owns a copy buffer that is allocated by the first copy and reused
 * by later ones. The directory reader holds one open stream and the current entry; next() must
 * succeed before the entry's name, type or mode mean anything. The collector runs one such reader
 * per directory level and calls itself for subdirectories.
 */
#include "QNFTlib/qnstring/QNTfsHelper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/time.h>
#include <unistd.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

QNTfsHelper::QNTfsHelper(bool saveDir) {
  if (saveDir) savedDir_ = currentDir();
}

QNTfsHelper::~QNTfsHelper() {
  // The saved path is empty when saving was not asked for or getcwd failed; the working directory
  // then stays as it is.
  if (savedDir_.isNotEmpty()) (void)changeDir(savedDir_);
}

void QNTfsHelper::setCopyBufferSize(uint32_t n) {
  // An empty buffer is what makes copyFile() allocate again with the new size; clear() alone would
  // keep the old memory.
  copyBuffer_.clear();
  copyBuffer_.shrink_to_fit();
  copyBufferSize_ = n < kMinCopyBuffer ? kMinCopyBuffer : n;
}

QNTstr QNTfsHelper::currentDir() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) != nullptr ? QNTstr(path) : QNTstr();
}

int QNTfsHelper::changeDir(const QNTstr& path) { return path.isEmpty() ? -1 : chdir(path.cstr()); }

int QNTfsHelper::makeDir(const QNTstr& path, mode_t mode) {
  return path.isEmpty() ? -1 : mkdir(path.cstr(), mode);
}

int QNTfsHelper::removeDir(const QNTstr& path) { return path.isEmpty() ? -1 : rmdir(path.cstr()); }

int QNTfsHelper::removeFile(const QNTstr& path) { return unlink(path.cstr()); }

int QNTfsHelper::status(const QNTstr& path, struct stat& record, bool followLinks) {
  return followLinks ? stat(path.cstr(), &record) : lstat(path.cstr(), &record);
}

int QNTfsHelper::fileType(const QNTstr& path) {
  struct stat record {};
  // lstat looks at the link itself; with stat a link would report its target's type and 3 could
  // not occur.
  if (path.isEmpty() || lstat(path.cstr(), &record) != 0) return -1;
  if (S_ISREG(record.st_mode)) return 1;
  if (S_ISDIR(record.st_mode)) return 2;
  if (S_ISLNK(record.st_mode)) return 3;
  return 0;
}

int64_t QNTfsHelper::copyFile(const QNTstr& source, const QNTstr& destination, bool keepTimes) {
  if (source.isEmpty() || destination.isEmpty()) return kCopyEmptyName;
  if (copyBuffer_.empty()) {
    try {
      copyBuffer_.resize(copyBufferSize_);
    } catch (const std::bad_alloc&) {
      return kCopyNoBuffer;
    }
  }
  // The source is opened first, so a missing one fails before "wb" creates or empties the
  // destination.
  FILE* in = std::fopen(source.cstr(), "rb");
  if (in == nullptr) return kCopyNoSource;
  FILE* out = std::fopen(destination.cstr(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return kCopyNoDestination;
  }
  int64_t copied = 0;
  int64_t result = 0;
  for (;;) {
    const size_t n = std::fread(copyBuffer_.data(), 1, copyBuffer_.size(), in);
    if (n > 0 && std::fwrite(copyBuffer_.data(), 1, n, out) != n) {
      result = kCopyWriteError;
      break;
    }
    copied += static_cast<int64_t>(n);
    // A short read means end or error, which ferror tells apart. A file of exactly 65536 bytes
    // with the default buffer needs a second read, which returns 0 and ends the loop.
    if (n < copyBuffer_.size()) {
      if (std::ferror(in)) result = kCopyReadError;
      break;
    }
  }
  std::fclose(in);
  // A write that only fails when the data leaves the buffer is a write error too.
  if (std::fclose(out) != 0 && result == 0) result = kCopyWriteError;
  if (result != 0) return result;
  // The times are set after fclose, because data flushed later would change the modification time
  // again. When this step fails the copied content stays in place, although a negative code is
  // returned.
  if (keepTimes) {
    struct stat record {};
    if (stat(source.cstr(), &record) != 0) return kCopyNoStatus;
    const timespec times[2] = {record.st_atim, record.st_mtim};
    if (utimensat(AT_FDCWD, destination.cstr(), times, 0) != 0) return kCopyNoTimes;
  }
  return copied;
}

namespace qnstr {

bool QNTdirReader::open(const QNTstr& path) {
  close();
  dirPath_ = path;
  // Without its slash "/" becomes "", so that fullPath() yields "/etc" and not "//etc".
  if (dirPath_.lastChar() == '/') dirPath_ = dirPath_.left(dirPath_.length() - 1);
  dir_ = opendir(path.cstr());
  return dir_ != nullptr;
}

void QNTdirReader::close() {
  if (dir_ != nullptr) closedir(dir_);
  dir_ = nullptr;
  entry_ = nullptr;
}

bool QNTdirReader::next() {
  entry_ = dir_ != nullptr ? readdir(dir_) : nullptr;
  if (entry_ == nullptr) return false;
  // Cleared first, so that a failed lstat does not leave the previous entry's mode behind.
  status_ = {};
  (void)lstat(fullPath().cstr(), &status_);  // an entry without status reads as none
  return true;
}

QNTstr QNTdirReader::name() const {
  return entry_ != nullptr ? QNTstr(entry_->d_name) : QNTstr("");
}

QNTstr QNTdirReader::fullPath() const {
  if (entry_ == nullptr) return QNTstr("");
  QNTstr path = dirPath_;
  path += '/';
  path += QNTstr(entry_->d_name);
  return path;
}

bool QNTdirReader::isFile() const { return entry_ != nullptr && S_ISREG(status_.st_mode); }

bool QNTdirReader::isDir(bool withDots) const {
  if (entry_ == nullptr || !S_ISDIR(status_.st_mode)) return false;
  const bool dots = std::strcmp(entry_->d_name, ".") == 0 || std::strcmp(entry_->d_name, "..") == 0;
  return withDots || !dots;
}

uint32_t QNTdirReader::mode() const { return entry_ != nullptr ? status_.st_mode : 0; }

QNTstr QNTdirReader::extension(bool withDot) const {
  const QNTstr n = name();
  // Searches back from the end: "a.tar.gz" gives "gz", and ".profile" gives "profile". For a name
  // ending in '.', the start lies behind the text and tail() returns an empty string.
  const int dot = n.findChar('.', -1, true);
  if (dot < 0) return QNTstr("");
  return n.tail(withDot ? dot : dot + 1);
}

void collectFiles(const QNTstr& dir, QNTlist2<QNTstr>& list) {
  QNTdirReader reader;
  if (!reader.open(dir)) return;
  while (reader.next()) {
    // Skipping "." and ".." here keeps the recursion from running in circles; links, devices and
    // sockets are dropped too.
    if (!reader.isDir(false) && !reader.isFile()) continue;
    QNTstr path = dir;
    path += '/';
    path += reader.name();
    if (reader.isFile())
      list.add(path);
    else
      collectFiles(path, list);
  }
  reader.close();
}

void collectFilesTrimmed(const QNTstr& dir, QNTlist2<QNTstr>& list) {
  collectFiles(dir.lastChar() == '/' ? dir.left(dir.length() - 1) : dir, list);
}

}  // namespace qnstr

void QNThexPrt::apply(QNTprint& p) const {
  if (data_ == nullptr || count_ < 1) return;
  // Below 1 everything goes on one line. Three bytes with two per line give a line of two and a
  // line of one.
  const int perLine = perLine_ < 1 ? count_ : perLine_;
  for (int i = 0; i < count_; ++i) {
    if (i % perLine == 0) p << ' ';
    p << " 0x" << QNmHEX2 << data_[i] << ',';
    if ((i + 1) % perLine == 0 || i + 1 == count_) p << QNmNl;
  }
}
