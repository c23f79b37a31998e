/*
 * Reads a directory entry by entry, keeping a copy of the current entry and its status for the
 * accessors. open already reads the first entry and the first next() only delivers it. next() is
 * false at the end but also for an entry whose status could not be read; in that case the
 * directory stays open, the name remains available and further calls go on.
 */
#include "QNFTlib/dirs/QNTdirReader.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "platform/board/Board.h"

QNTdirReader::~QNTdirReader() { close(); }

void QNTdirReader::close() {
  if (dir_ != nullptr) closedir(dir_);
  dir_ = nullptr;
}

bool QNTdirReader::isDotEntry(const char* name) {
  // Matches exactly "." and ".."; a name such as ".cfg" is an ordinary entry.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool QNTdirReader::open(QNTastr& dir) {
  close();
  pending_ = false;
  valid_ = false;
  // Changes the caller's text as well; path_ then gets its own single slash, so names can be
  // appended directly.
  dir.removeSlash();
  path_ = dir;
  path_ += "/";
  realPath_ = platform::unitPath(path_.text());
  dir_ = opendir(realPath_.c_str());
  if (dir_ == nullptr) return false;
  // A first entry whose status cannot be read still opens the directory: next()
  // reports it and the reading goes on past it.
  pendingOk_ = readEntry();
  // Not even one entry could be read; readEntry has already closed the directory.
  if (!valid_) return false;
  pending_ = true;
  return true;
}

bool QNTdirReader::next() {
  if (pending_) {
    pending_ = false;
    return pendingOk_;
  }
  if (dir_ == nullptr) return false;
  return readEntry();
}

// Reads the following entry and its status; at the end or on an error the directory
// is closed and nothing is current.
bool QNTdirReader::readEntry() {
  errno = 0;
  const dirent* e = readdir(dir_);
  if (e == nullptr) {
    close();
    valid_ = false;
    path_.clear();
    realPath_.clear();
    return false;
  }
  entry_.d_ino = e->d_ino;
  entry_.d_type = e->d_type;
  // Copied because the next readdir may overwrite its buffer; strncpy leaves a cut name
  // unterminated, hence the explicit NUL.
  std::strncpy(entry_.d_name, e->d_name, sizeof entry_.d_name - 1);
  entry_.d_name[sizeof entry_.d_name - 1] = '\0';
  valid_ = true;
  // stat follows symbolic links: a link to a file counts as a file, and a dangling link has no
  // status.
  statusOk_ = stat((realPath_ + entry_.d_name).c_str(), &status_) == 0;
  if (!statusOk_) status_ = {};
  return statusOk_;
}

QNTastr QNTdirReader::name() const { return valid_ ? QNTastr(entry_.d_name) : QNTastr(); }

QNTastr QNTdirReader::fullPath() const {
  if (!valid_) return QNTastr();
  QNTastr full(path_);
  full += entry_.d_name;
  return full;
}

bool QNTdirReader::isFile() const { return valid_ && statusOk_ && S_ISREG(status_.st_mode); }

bool QNTdirReader::isSubdir() const {
  // Excluding the dot entries keeps a recursive walk from re-entering the same directory or rising
  // to its parent.
  return valid_ && statusOk_ && S_ISDIR(status_.st_mode) && !isDotEntry(entry_.d_name);
}

int64_t QNTdirReader::size() const {
  return valid_ && statusOk_ ? static_cast<int64_t>(status_.st_size) : 0;
}

int64_t QNTdirReader::mtime() const {
  return valid_ && statusOk_ ? static_cast<int64_t>(status_.st_mtime) : 0;
}

int QNTdirReader::extensionIndex(const char* const* list, bool noCase) const {
  if (!valid_) return -1;
  return extensionIndexOf(name(), list, noCase);
}

QNTastr QNTdirReader::extensionOf(const QNTastrc& name) {
  const char* text = name.text();
  for (int i = name.length() - 1; i >= 0; --i) {
    if (text[i] == '/') return QNTastr();
    // "a.tar.gz" gives "gz"; a dot at index 0 starts a hidden name, not an extension.
    if (text[i] == '.') return i == 0 ? QNTastr() : QNTastr(text + i + 1);
  }
  return QNTastr();
}

int QNTdirReader::extensionIndexOf(const QNTastrc& name, const char* const* list, bool noCase) {
  if (list == nullptr) return -1;
  const QNTastr ext = extensionOf(name);
  for (int i = 0; list[i] != nullptr; ++i) {
    // List entries are compared without a dot, as "txt"; the first match wins.
    const int diff = noCase ? strcasecmp(ext.text(), list[i]) : std::strcmp(ext.text(), list[i]);
    if (diff == 0) return i;
  }
  return -1;
}
