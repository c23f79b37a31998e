/*
 * Gathers matching file paths in found_ as the inherited walk reports each file to onFile.
 */
#include "QNFTlib/dirs/QNTdirFilescan.h"

bool QNTdirFilescan::scan(const char* root, bool recurse) {
  found_.clear();
  return walk(root, recurse);
}

bool QNTdirFilescan::onFile(const QNTastr& relDir, QNTdirReader& entry) {
  const QNTastr name = entry.name();
  // Asked before the extension filter, so stopAt also sees names the list would drop; the file
  // that stops the scan is not added.
  if (stopAt(name, kAskFile)) return false;
  if (extensions_ == nullptr || QNTdirReader::extensionIndexOf(name, extensions_, true) >= 0) {
    QNTastr path(relDir);
    path += name;
    found_.add(path);
  }
  return true;
}

bool QNTdirFilescan::onDirFailed(const QNTastr& relDir) {
  return !stopAt(relDir, kAskUnreadableDir);
}

bool QNTdirFilescan::stopAt(const QNTastr&, int) { return false; }
