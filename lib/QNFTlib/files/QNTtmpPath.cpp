#include "QNFTlib/files/QNTtmpPath.h"

#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "QNFTlib/strings/QNTastr.h"
#include "platform/board/Board.h"

namespace {

constexpr const char* kDefaultDirectory = "/tmp/";
constexpr const char* kTemplateName = "tmpQK-XXXXXX";
constexpr size_t kRandomPart = 6;

// The stream and the unit path of a new temporary file; null and "" on failure.
FILE* makeTempFile(const QNTtmpPath& dir, std::string& unitName) {
  unitName = dir.path() != nullptr ? dir.path() : kDefaultDirectory;
  if (unitName.back() != '/') unitName += '/';
  unitName += kTemplateName;
  std::string real = platform::unitPath(unitName);
  // The descriptor from mkostemp becomes the stream's own, so none is left behind and
  // none reaches a child process.
  const int fd = mkostemp(real.data(), O_CLOEXEC);
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (f == nullptr) {
    if (fd >= 0) {
      close(fd);
      unlink(real.c_str());
    }
    unitName.clear();
    return nullptr;
  }
  unitName.replace(unitName.size() - kRandomPart, kRandomPart, real, real.size() - kRandomPart,
                   kRandomPart);
  return f;
}

}  // namespace

QNTtmpPath::QNTtmpPath(const char* s)
    : path_(s != nullptr ? s : ""), set_(s != nullptr && *s != '\0') {}

void QNTtmpPath::removeFile() {
  if (set_) unlink(platform::unitPath(path_).c_str());
  path_.clear();
  set_ = false;
}

FILE* createTempFile(const QNTtmpPath& dir, char** name) {
  std::string unitName;
  FILE* f = makeTempFile(dir, unitName);
  if (name != nullptr) *name = f != nullptr ? strdup(unitName.c_str()) : nullptr;
  return f;
}

FILE* createTempFile(const QNTtmpPath& dir, QNTastr* name) {
  std::string unitName;
  FILE* f = makeTempFile(dir, unitName);
  if (name != nullptr) *name = QNTastrc(unitName.c_str());
  return f;
}
