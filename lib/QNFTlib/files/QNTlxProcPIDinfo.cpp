/*
 * Lists the numbered entries of /proc or of one process's fd directory and hands each number to
 * onProcess or onFile, which a derived class overrides. scanProcesses reads no links itself: an
 * override calls readExe, readCwd or scanFiles for the process it was given. These all share link_
 * and lastError_, so a link must be used or copied before the next one is read.
 */
#include "QNFTlib/files/QNTlxProcPIDinfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The entry's name as a number, or -1 when it is not entirely decimal digits.
int decimalName(const char* name) {
  if (*name == '\0') return -1;
  long value = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    // Tested at each digit so that the result fits an int: 2147483647 passes, 2147483648 gives -1.
    if (value > 0x7FFFFFFF) return -1;
  }
  return static_cast<int>(value);
}

}  // namespace

int QNTlxProcPIDinfo::onProcess(int) { return 0; }

int QNTlxProcPIDinfo::onFile(int, int) { return 0; }

namespace {

// Calls visit(number) for each entry of the directory whose name is a number, until
// visit gives non-zero. 1 with error set when the directory can't be read.
template <class Visit>
int forEachNumberedEntry(const char* path, int& error, Visit visit) {
  DirHandle dir(opendir(path));
  if (!dir) {
    error = errno;
    return 1;
  }
  // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
  // them apart.
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    const int number = decimalName(entry->d_name);
    if (number < 0) continue;
    const int rc = visit(number);
    if (rc != 0) return rc;
    // visit may leave errno set, for instance after a failed readlink, and the end of the
    // directory would then pass for a read error.
    errno = 0;
  }
  if (errno != 0) {
    error = errno;
    return 1;
  }
  return 0;
}

}  // namespace

int QNTlxProcPIDinfo::scanProcesses(bool includeSelf) {
  lastError_ = 0;
  const int self = getpid();
  return forEachNumberedEntry("/proc", lastError_, [&](int pid) {
    return pid == self && !includeSelf ? 0 : onProcess(pid);
  });
}

int QNTlxProcPIDinfo::scanFiles(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/fd", pid);
  return forEachNumberedEntry(path, lastError_, [&](int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/fd/%d", pid, fd);
    // The result is not tested: onFile is called with an empty link too. Each link read overwrites
    // lastError_, so it can be non-zero after a scan that returned 0.
    readLink(link);
    return onFile(pid, fd);
  });
}

int QNTlxProcPIDinfo::readLink(const char* path) {
  // readlink adds no NUL and cuts a longer target to kLinkSize bytes; the extra byte of link_
  // leaves room for the terminator at n = 256.
  const ssize_t n = readlink(path, link_, kLinkSize);
  if (n < 0) {
    lastError_ = errno;
    link_[0] = '\0';
    return 1;
  }
  lastError_ = 0;
  link_[n] = '\0';
  return 0;
}

int QNTlxProcPIDinfo::readCwd(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/cwd", pid);
  return readLink(path);
}

int QNTlxProcPIDinfo::readExe(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/exe", pid);
  return readLink(path);
}

bool QNTlxProcPIDinfo::linkIsUnder(const char* prefix) const {
  if (prefix == nullptr) return false;
  const size_t n = std::strlen(prefix);
  // The character after the prefix decides: "/mnt/a" matches "/mnt/a" and "/mnt/a/x" but not
  // "/mnt/ab".
  return std::strncmp(link_, prefix, n) == 0 && (link_[n] == '/' || link_[n] == '\0');
}
