// Collects the paths, relative to the root, of the regular files below a directory,
// optionally only those whose extension is in a list (ignoring case). An unreadable
// directory is passed over. Subclasses can end the scan early with stopAt. Not for
// directories themselves: they are walked, never listed.
#pragma once

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/dirs/QNTdirwalker.h"

class QNTdirFilescan : public QNTdirwalker {
 public:
  // What stopAt is asked about.
  static constexpr int kAskFile = 0;
  static constexpr int kAskUnreadableDir = 1;

  // extensions: a null-terminated list, or null for every file; not copied.
  explicit QNTdirFilescan(const char* const* extensions = nullptr) : extensions_(extensions) {}

  // Empties the result and scans the tree below root. True when the scan ran to its end.
  bool scan(const char* root, bool recurse = true);

  const QNTvector<QNTastr>& found() const { return found_; }
  void setExtensions(const char* const* extensions) { extensions_ = extensions; }

 protected:
  bool onFile(const QNTastr& relDir, QNTdirReader& entry) override;
  bool onDirFailed(const QNTastr& relDir) override;
  // Asked for every file name (kAskFile) and every unreadable directory
  // (kAskUnreadableDir, with its relative path); true ends the scan.
  virtual bool stopAt(const QNTastr& name, int flag);

 private:
  QNTvector<QNTastr> found_;
  const char* const* extensions_;
};
