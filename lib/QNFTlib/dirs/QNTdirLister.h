// One directory level as a sorted table of entries, and a step-through that moves
// file by file across a whole tree in sorted order, going down into subdirectories
// and back up (optionally above the start directory). Absolute unit paths resolve
// under the unit root. Not a recursive listing: each listing holds one level
// (QNTdirFilescan collects a tree).
#pragma once

#include <climits>
#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/dirs/QNTdirsErrors.h"
#include "QNFTlib/dirs/QNTdirwalker.h"

class QNTdirLister : public QNTdirwalker {
 public:
  struct FI {
    static constexpr uint8_t kFile = 0;
    static constexpr uint8_t kDir = 1;
    static constexpr uint8_t kOther = 2;  // also "." and "..", and an unreadable status

    QNTastr name;
    uint8_t type = kOther;
    int64_t size = 0;
    int64_t mtime = 0;

    // The entry of one path, named with the whole path.
    static FI fromPath(const QNTastr& path);
  };

  // Sort modes: 1 by name, 2 by size, 3 by modification time; 4 to 6 the same with
  // directories first, 7 to 9 with files first; a negative mode reverses the order,
  // 0 keeps the order of the directory.
  static constexpr int kSortNone = 0;
  static constexpr int kSortName = 1;
  static constexpr int kSortSize = 2;
  static constexpr int kSortTime = 3;
  static constexpr int kSortDirsFirst = 3;   // added to a mode of 1 to 3
  static constexpr int kSortFilesFirst = 6;  // added to a mode of 1 to 3

  QNTdirLister() = default;

  // Each listing empties the table and reads dir. True when the directory was read.
  // The files whose extension is in extList (ignoring case; all when null) and, with
  // withDirs, the subdirectories, sorted by the current mode.
  bool list(const QNTastr& dir, const char* const* extList, bool withDirs);
  // Files and/or subdirectories, sorted; false without a change unless one is asked.
  bool list(const QNTastr& dir, bool withFiles, bool withDirs);
  // Stores the sort mode and lists with the previous listing's selection, unsorted.
  bool listAll(const QNTastr& dir, int sortMode);

  // Starts a step-through at dir: 0, or kListerListFailed.
  int open(const QNTastr& dir, int sortMode, bool allowClimb);
  // Starts a step-through at the directory of path with its entry current: 0,
  // kListerNoDir, kListerListFailed or kListerAtName.
  [[nodiscard]] int openAt(const QNTastr& path, int sortMode, bool allowClimb);
  // The next or previous regular file across the tree; false at the end or on an
  // error (error()).
  bool nextFile() { return step(1); }
  bool prevFile() { return step(-1); }

  // The index of the next entry after from (before it when not forward) whose
  // extension is in the list, ignoring case; -1 when there is none.
  int findByExt(bool forward, int from, const char* const* extList) const;
  // The index of the entry of that name, -1 when absent.
  int find(const QNTastrc& name) const;

  int count() const { return table_.count(); }
  const FI* entry(int i) const { return table_.at(i < 0 ? count() : i); }
  const FI* current() const { return entry(currentIndex()); }
  int currentIndex() const { return pos_ >= 0 && pos_ < count() ? pos_ : -1; }
  QNTastr currentPath() const { return entryPath(currentIndex()); }
  QNTastr entryPath(int i) const;
  QNTastr entryName(int i) const;
  int extensionIndex(const char* const* list, bool noCase) const;

  const QNTastr& directory() const { return root(); }
  int sortMode() const { return sortMode_; }
  void setSortMode(int mode) { sortMode_ = mode; }
  int error() const { return error_; }
  int depth() const { return depth_; }

  // Orders the table by the current sort mode.
  void sort();
  // The sorter's less for a sort mode.
  static bool compare(const FI& a, int mode, const FI& b);

  // Removes a trailing '/' from path, returns its last component and leaves path as
  // the directory part ending with '/'. Without a directory part the whole text is
  // returned and path becomes empty.
  static QNTastr splitName(QNTastr& path);
  // The name between the last '/' and the last '.'.
  static QNTastr baseName(const QNTastrc& path);

 protected:
  bool onFile(const QNTastr& relDir, QNTdirReader& entry) override;
  bool onSubdir(const QNTastr& relDir, QNTdirReader& entry, bool recurse) override;

 private:
  static constexpr int kNone = INT_MIN;

  bool walkInto(const QNTastr& dir, bool recurse);
  bool listSorted(const QNTastr& dir, bool withFiles, bool withDirs, const char* const* extList);
  // A level of the step-through: files and subdirectories, sorted.
  bool listLevel(const QNTastr& dir);
  void startSteps(int sortMode, bool allowClimb);
  bool step(int direction);
  bool climb(int direction);
  void add(QNTdirReader& entry, uint8_t type);

  QNTvector<FI> table_;
  int sortMode_ = kSortName;
  bool withFiles_ = true;
  bool withDirs_ = false;
  const char* const* extensions_ = nullptr;
  int pos_ = kNone;
  int depth_ = 0;
  bool allowClimb_ = false;
  int error_ = QNNdirError::kListerNotListed;
};
