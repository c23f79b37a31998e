/*
 * Feeds refresh from a text file: read compares the file's modification time with that of the last
 * good parse and, only when they differ, calls parseFile, which hands each line to the base
 * class's parseLine.
 */
#include "widgets/QNTtlStrmMgrFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "QNFTlib/tessline/QNTtlErrors.h"
#include "platform/board/Board.h"

namespace {

// The file's modification time in nanoseconds, -1 when it cannot be examined.
int64_t modificationTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

int QNTtlStrmMgrFile::read(QNTvector<TLS>& list) {
  if (path_ == nullptr || path_[0] == '\0') return kTlStreamNoFile;
  // Taken before the parse, so a write that lands meanwhile gives a newer time and the next call
  // reads again.
  const int64_t time = modificationTime(platform::unitPath(path_));
  if (time == fileTime_) return 0;
  if (int r = parseFile(path_, list); r < 0) return r;
  fileTime_ = time;
  return 1;
}

int QNTtlStrmMgrFile::parseFile(const char* path, QNTvector<TLS>& list) {
  if (path == nullptr || path[0] == '\0') return kEmptyPath;
  FILE* f = std::fopen(platform::unitPath(path).c_str(), "re");
  if (f == nullptr) return kTlStreamCannotOpen;
  list.clear();
  int result = 0;
  char line[kLinePiece + 1];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (int r = parseLine(line, list); r < 0) {
      result = r;
      // Leaves the loop, not the function, so that the file is still closed.
      break;
    }
  }
  std::fclose(f);
  return result;
}
