/*
 * Walks a tree depth first by mutual recursion. walk fixes the root and empties the ancestor
 * stack, walkLevel puts its directory on that stack and runs one or two passes, and walkPass hands
 * entries to the hooks. The default onSubdir calls walkLevel again, and a false from a hook passes
 * up through the levels and ends the walk.
 */
#include "QNFTlib/dirs/QNTdirwalker.h"

#include "platform/board/Board.h"

bool QNTdirwalker::walk(const char* root, bool recurse) {
  root_ = root != nullptr ? root : "";
  const int n = root_.length();
  // Paths are built as root_ + relDir, so root_ must end with a separator; a null or empty root
  // becomes "/".
  if (n == 0 || (root_.text()[n - 1] != '/' && root_.text()[n - 1] != '\\')) root_ += "/";
  ancestors_.clear();
  return walkLevel(QNTastr(), recurse);
}

bool QNTdirwalker::onDirFailed(const QNTastr&) { return false; }

void QNTdirwalker::onDirDone(const QNTastr&) {}

bool QNTdirwalker::onSubdir(const QNTastr& relDir, QNTdirReader& entry, bool recurse) {
  // True here means passed over, not stopped; walkPass still calls onDirDone for it.
  if (!recurse || isAncestor(entry.status())) return true;
  QNTastr sub(relDir);
  sub += entry.name();
  sub += "/";
  return walkLevel(sub, true);
}

bool QNTdirwalker::isAncestor(const struct stat& st) const {
  for (const DirId& id : ancestors_) {
    if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
  }
  return false;
}

bool QNTdirwalker::walkLevel(const QNTastr& relDir, bool recurse) {
  struct stat st;
  QNTastr full(root_);
  full += relDir;
  // A directory whose status cannot be read is neither pushed nor popped, which keeps the stack
  // balanced.
  const bool known = stat(platform::unitPath(full.text()).c_str(), &st) == 0;
  if (known) ancestors_.push_back({st.st_dev, st.st_ino});
  bool opened = true;
  bool result;
  if (order_ == kOrderAsRead) {
    result = walkPass(relDir, recurse, Pass::both, opened);
  } else {
    const Pass first = order_ == kOrderFilesFirst ? Pass::files : Pass::subdirs;
    const Pass second = order_ == kOrderFilesFirst ? Pass::subdirs : Pass::files;
    result = walkPass(relDir, recurse, first, opened);
    // Without the opened test, onDirFailed would be called twice for one level.
    if (result && opened) result = walkPass(relDir, recurse, second, opened);
  }
  if (known) ancestors_.pop_back();
  return result;
}

// One pass over the level. An entry whose status cannot be read (a dangling link, an
// entry removed meanwhile) is passed over; the walk goes on with the next one.
bool QNTdirwalker::walkPass(const QNTastr& relDir, bool recurse, Pass pass, bool& opened) {
  QNTastr dir(root_);
  dir += relDir;
  QNTdirReader reader;
  if (!reader.open(dir)) {
    opened = false;
    return onDirFailed(relDir);
  }
  while (!reader.atEnd()) {
    if (!reader.next()) continue;
    if (reader.isFile()) {
      if (pass != Pass::subdirs && !onFile(relDir, reader)) return false;
    } else if (reader.isSubdir() && pass != Pass::files) {
      if (!onSubdir(relDir, reader, recurse)) return false;
      QNTastr done(relDir);
      done += reader.name();
      onDirDone(done);
    }
  }
  return true;
}
