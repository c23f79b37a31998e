// A recursive walk over a directory tree with overridable hooks: every regular file,
// every subdirectory and every directory that cannot be opened is handed to a virtual
// operation, whose false ends the walk. Each level is read with QNTdirReader, so links
// are followed; a link back to a directory on the current path is not entered again.
// Not sorted: QNTdirLister keeps a sorted level.
#pragma once

#include <sys/types.h>
#include <vector>

#include "QNFTlib/dirs/QNTdirReader.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTdirwalker {
 public:
  // Walk orders: directory order; all files of a level, then its subdirectories; any
  // other value: subdirectories first, then files.
  static constexpr int kOrderAsRead = 0;
  static constexpr int kOrderFilesFirst = 1;
  static constexpr int kOrderDirsFirst = 2;

  QNTdirwalker() = default;
  virtual ~QNTdirwalker() = default;
  QNTdirwalker(const QNTdirwalker&) = delete;
  QNTdirwalker& operator=(const QNTdirwalker&) = delete;

  // Walks the tree below root (the relative directory ""). True when the walk ran to
  // its end, false when a hook stopped it.
  bool walk(const char* root, bool recurse);

  const QNTastr& root() const { return root_; }
  int order() const { return order_; }
  void setOrder(int order) { order_ = order; }

 protected:
  // Every regular file; false stops the walk.
  virtual bool onFile(const QNTastr& relDir, QNTdirReader& entry) = 0;
  // A directory that cannot be opened; the result becomes that level's result.
  virtual bool onDirFailed(const QNTastr& relDir);
  // After a subdirectory has been handled, with its path relative to the root.
  virtual void onDirDone(const QNTastr& relPath);
  // Every subdirectory other than "." and ".."; false stops the walk. By default walks
  // it when recurse is set.
  virtual bool onSubdir(const QNTastr& relDir, QNTdirReader& entry, bool recurse);

  // Walks one level, root + relDir (relDir empty or ending with '/').
  bool walkLevel(const QNTastr& relDir, bool recurse);

 private:
  enum class Pass { files, subdirs, both };
  bool walkPass(const QNTastr& relDir, bool recurse, Pass pass, bool& opened);
  bool isAncestor(const struct stat& st) const;

  QNTastr root_;
  int order_ = kOrderAsRead;
  struct DirId {
    dev_t dev;
    ino_t ino;
  };
  std::vector<DirId> ancestors_;  // the directories of the levels being walked
};
