/*
 * A non-empty temporary_ means that a replacement is pending: create sets it once the new file is
 * open, and a successful commit or a discard clears it. Callers create, write, close and then
 * commit; without a successful commit, discard or the destructor unlinks the file.
 */
#include "QNFTlib/files/QNTfileReplacer.h"

#include <cstdio>
#include <unistd.h>

#include "QNFTlib/files/QNTtmpPath.h"
#include "QNFTlib/strings/QNTastr.h"
#include "platform/board/Board.h"

QNTfileReplacer::~QNTfileReplacer() { discard(); }

FILE* QNTfileReplacer::create(const std::string& target) {
  discard();
  const size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return nullptr;
  QNTastr name;
  // The file is made in the target's own folder because rename cannot move it across file systems.
  FILE* f = createTempFile(QNTtmpPath(target.substr(0, slash + 1).c_str()), &name);
  if (f == nullptr) return nullptr;
  target_ = target;
  temporary_.assign(name.text(), static_cast<size_t>(name.length()));
  return f;
}

bool QNTfileReplacer::commit() {
  if (temporary_.empty()) return false;
  const bool renamed =
      std::rename(platform::unitPath(temporary_).c_str(), platform::unitPath(target_).c_str()) == 0;
  if (!renamed) {
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void QNTfileReplacer::discard() {
  if (temporary_.empty()) return;
  ::unlink(platform::unitPath(temporary_).c_str());
  temporary_.clear();
}
