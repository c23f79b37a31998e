/*
 * Classifies paths and creates directories along them, working on what platform::unitPath returns.
 * QNFmakePath lengthens a prefix by one component at a time and passes it to makeLevel, which
 * accepts an existing directory or makes one. The first failure ends the walk, and levels made
 * before it stay.
 */
#include "QNFTlib/files/QNFfileTools.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/board/Board.h"

namespace {

constexpr size_t kMaxPathLength = 249;

int kindOf(mode_t mode) {
  if (S_ISREG(mode)) return kQNfileRegular;
  if (S_ISDIR(mode)) return kQNfileDirectory;
  if (S_ISLNK(mode)) return kQNfileSymlink;
  if (S_ISCHR(mode)) return kQNfileCharDevice;
  if (S_ISBLK(mode)) return kQNfileBlockDevice;
  if (S_ISFIFO(mode)) return kQNfilePipe;
  return kQNfileOther;
}

// One level of QNFmakePath: the prefix must be a directory or become one.
int makeLevel(const std::string& prefix, mode_t mode) {
  const std::string real = platform::unitPath(prefix);
  struct stat st;
  // Any lstat failure leads to mkdir, not just a missing entry; if the directory cannot be made,
  // mkdir fails as well and gives -4.
  if (lstat(real.c_str(), &st) != 0) return mkdir(real.c_str(), mode) == 0 ? 0 : -4;
  return S_ISDIR(st.st_mode) ? 0 : -3;
}

}  // namespace

int QNFfileType(const char* path, bool noFollow) {
  if (path == nullptr || *path == '\0') return kQNfileMissing;
  const std::string real = platform::unitPath(path);
  struct stat st;
  const int rc = noFollow ? lstat(real.c_str(), &st) : stat(real.c_str(), &st);
  return rc == 0 ? kindOf(st.st_mode) : kQNfileMissing;
}

int QNFmakePath(const char* path, mode_t mode) {
  if (path == nullptr || *path == '\0' || std::strlen(path) > kMaxPathLength) return -1;
  const std::string text(path);
  size_t from = 0;
  if (text[0] == '/') {
    if (text.size() == 1) return -2;
    // Skips the leading slash, which would otherwise give an empty first prefix.
    from = 1;
  }
  // Only the permission bits: a sticky or set-id directory is never what a caller means.
  const mode_t permissions = mode & 0777;
  while (true) {
    const size_t slash = text.find('/', from);
    const std::string prefix = slash == std::string::npos ? text : text.substr(0, slash);
    const int rc = makeLevel(prefix, permissions);
    if (rc != 0) return rc;
    // A trailing slash adds no level: /a/b/ handles /a, then /a/b, and stops at the slash at index
    // 4.
    if (slash == std::string::npos || slash + 1 >= text.size()) return 0;
    from = slash + 1;
  }
}
