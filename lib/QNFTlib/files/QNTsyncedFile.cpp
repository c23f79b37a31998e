/*
 * Writes new content to a temporary file and renames it over the target only once the data is
 * synced. A failed write is remembered, so commit refuses to rename an incomplete file. Until
 * commit takes over, the object owns the temporary file and discard removes it.
 */
#include "QNFTlib/files/QNTsyncedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

void syncFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "/a/b" gives "/a/", and a bare "b" gives the current folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

QNTsyncedFile::~QNTsyncedFile() { discard(); }

void QNTsyncedFile::discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(temporary_.c_str());
}

int QNTsyncedFile::create(const std::string& temporaryPath) {
  // An earlier uncommitted temporary file is dropped before its name is overwritten.
  discard();
  temporary_ = temporaryPath;
  failed_ = false;
  error_ = 0;
  file_ = std::fopen(temporary_.c_str(), "wbe");
  if (file_ == nullptr) {
    error_ = errno;
    return kCannotCreate;
  }
  return kOk;
}

bool QNTsyncedFile::write(const void* data, size_t n) {
  if (file_ == nullptr || failed_) return false;
  if (n > 0 && std::fwrite(data, 1, n, file_) != n) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

int QNTsyncedFile::commit(const std::string& targetPath) {
  if (file_ == nullptr) return kCannotCreate;
  // fflush must come first, since fsync covers only what has left the stdio buffer.
  bool ok = !failed_ && std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
  if (!ok && error_ == 0) error_ = errno;
  // fclose stands on the left so that it runs even after a failure.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) {
    if (error_ == 0) error_ = errno;
    ::unlink(temporary_.c_str());
    return kCannotWrite;
  }
  if (std::rename(temporary_.c_str(), targetPath.c_str()) != 0) {
    error_ = errno;
    return kCannotRename;
  }
  syncFolderOf(targetPath);
  return kOk;
}

int QNTsyncedFile::replace(const std::string& temporaryPath, const std::string& targetPath,
                           const void* data, size_t n) {
  QNTsyncedFile file;
  const int created = file.create(temporaryPath);
  if (created != kOk) return created;
  // The result can be ignored: commit checks failed_.
  file.write(data, n);
  return file.commit(targetPath);
}
