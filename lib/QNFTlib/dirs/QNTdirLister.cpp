/*
 * Lists directories into a sorted table and steps through a tree from file to file on top of it. A
 * listing stores its selection in members, and the callbacks of the inherited walk read them while
 * filling table_. The step-through holds one level at a time: going down or climbing replaces the
 * table, and after a climb the place is found again by name. open or openAt has to come first,
 * since an error blocks further steps until startSteps clears it.
 */
#include "QNFTlib/dirs/QNTdirLister.h"

#include <cstdlib>
#include <sys/stat.h>

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/sorting/QNTcompareLS.h"
#include "platform/board/Board.h"

namespace {

// Names ignoring case by the library's collation; names that differ only in case
// still get a fixed order.
int nameOrder(const QNTastr& a, const QNTastr& b) {
  const int folded = a.compare(b, false);
  return folded != 0 ? folded : a.compare(b, true);
}

// Reduces the 64-bit difference to its sign; a cast to int could turn a difference of 2^32 into 0.
int sign(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// The rank of an entry's type when one kind goes first.
int typeRank(uint8_t type, bool dirsFirst) {
  // Other entries come last whichever kind leads; the leading kind gets 0 and the second 1.
  if (type == QNTdirLister::FI::kOther) return 2;
  return (type == QNTdirLister::FI::kDir) == dirsFirst ? 0 : 1;
}

// -1, 0 or 1 for a positive mode of 1 to 9.
int entryOrder(const QNTdirLister::FI& a, int mode, const QNTdirLister::FI& b) {
  if (mode > QNTdirLister::kSortDirsFirst) {
    const bool dirsFirst = mode <= QNTdirLister::kSortFilesFirst;
    const int rank = typeRank(a.type, dirsFirst) - typeRank(b.type, dirsFirst);
    if (rank != 0) return rank;
  }
  int field = 0;
  // Folds the mode to its sort field: 8 gives (8 - 1) % 3 + 1 = 2, by size, and being above 6 it
  // puts files first.
  switch ((mode - 1) % 3 + 1) {
    case QNTdirLister::kSortSize: field = sign(a.size - b.size); break;
    case QNTdirLister::kSortTime: field = sign(a.mtime - b.mtime); break;
    default: break;
  }
  // Equal sizes, equal times and the name modes are all settled by name.
  return field != 0 ? field : nameOrder(a.name, b.name);
}

bool validMode(int mode) { return mode != 0 && std::abs(mode) <= 9; }

}  // namespace

QNTdirLister::FI QNTdirLister::FI::fromPath(const QNTastr& path) {
  FI fi;
  fi.name = path;
  struct stat st;
  // When the status cannot be read, the entry keeps the path as its name, with type kOther, size 0
  // and time 0.
  if (stat(platform::unitPath(path.text()).c_str(), &st) != 0) return fi;
  fi.type = S_ISREG(st.st_mode) ? kFile : S_ISDIR(st.st_mode) ? kDir : kOther;
  fi.size = st.st_size;
  fi.mtime = st.st_mtime;
  return fi;
}

bool QNTdirLister::compare(const FI& a, int mode, const FI& b) {
  if (!validMode(mode)) mode = kSortName;
  // A negative mode tests for greater instead of negating less, so equal entries are less in
  // neither direction, as a sort requires. The grouping is reversed too: -4 puts directories last.
  return mode > 0 ? entryOrder(a, mode, b) < 0 : entryOrder(a, -mode, b) > 0;
}

void QNTdirLister::sort() {
  // Mode 0 or an invalid one leaves the order as read, whereas compare falls back to the name
  // order.
  if (!validMode(sortMode_)) return;
  const QNTquicksort<FI> sorter;
  const QNTcompareLS<FI> cmp(&QNTdirLister::compare, sortMode_);
  table_.sort(sorter, cmp);
}

bool QNTdirLister::walkInto(const QNTastr& dir, bool recurse) {
  // Emptied first, so a failed walk does not leave the previous directory's entries behind.
  table_.clear();
  return walk(dir.text(), recurse);
}

bool QNTdirLister::listSorted(const QNTastr& dir, bool withFiles, bool withDirs,
                              const char* const* extList) {
  // The selection stays stored for a later listAll. The extension list is kept as a pointer, so it
  // must outlive that use.
  withFiles_ = withFiles;
  withDirs_ = withDirs;
  extensions_ = extList;
  const bool ok = walkInto(dir, false);
  sort();
  return ok;
}

bool QNTdirLister::list(const QNTastr& dir, const char* const* extList, bool withDirs) {
  return listSorted(dir, true, withDirs, extList);
}

bool QNTdirLister::list(const QNTastr& dir, bool withFiles, bool withDirs) {
  if (!withFiles && !withDirs) return false;
  return listSorted(dir, withFiles, withDirs, nullptr);
}

bool QNTdirLister::listAll(const QNTastr& dir, int sortMode) {
  sortMode_ = sortMode;
  return walkInto(dir, true);
}

void QNTdirLister::add(QNTdirReader& entry, uint8_t type) {
  FI fi;
  fi.name = entry.name();
  fi.type = type;
  fi.size = entry.size();
  fi.mtime = entry.mtime();
  table_.add(fi);
}

bool QNTdirLister::onFile(const QNTastr&, QNTdirReader& entry) {
  // The extension list filters files only; onSubdir does not look at it.
  if (withFiles_ && (extensions_ == nullptr || entry.extensionIndex(extensions_, true) >= 0))
    add(entry, FI::kFile);
  return true;
}

bool QNTdirLister::onSubdir(const QNTastr&, QNTdirReader& entry, bool) {
  if (withDirs_) add(entry, FI::kDir);
  return true;
}

bool QNTdirLister::listLevel(const QNTastr& dir) {
  // Lists subdirectories and files of any extension, because step needs the directories in the
  // table to go down into them.
  const bool ok = listSorted(dir, true, true, nullptr);
  if (!ok) error_ = QNNdirError::kListerListFailed;
  return ok;
}

void QNTdirLister::startSteps(int sortMode, bool allowClimb) {
  sortMode_ = sortMode;
  allowClimb_ = allowClimb;
  // kNone means no position yet, unlike -1, which stands before the first entry.
  pos_ = kNone;
  depth_ = 0;
  error_ = 0;
}

int QNTdirLister::open(const QNTastr& dir, int sortMode, bool allowClimb) {
  startSteps(sortMode, allowClimb);
  return listLevel(dir) ? 0 : error_;
}

int QNTdirLister::openAt(const QNTastr& path, int sortMode, bool allowClimb) {
  startSteps(sortMode, allowClimb);
  QNTastr dir(path);
  // splitName shortens dir in place: "/a/b/c.txt" leaves "/a/b/" in dir and returns "c.txt".
  const QNTastr name = splitName(dir);
  if (dir.isEmpty()) return error_ = QNNdirError::kListerNoDir;
  if (!listLevel(dir)) return error_;
  pos_ = find(name);
  if (pos_ < 0) {
    pos_ = kNone;
    return error_ = QNNdirError::kListerAtName;
  }
  return 0;
}

bool QNTdirLister::step(int direction) {
  if (error_ != 0) return false;
  // The first step starts just outside the table, so that adding direction lands on the first or
  // the last entry.
  if (pos_ == kNone) pos_ = direction > 0 ? -1 : count();
  while (true) {
    pos_ += direction;
    if (pos_ < 0 || pos_ >= count()) {
      // Held just outside the table so repeated calls at the end do not drift: after 3 entries the
      // position stays 3, and prevFile then continues at 2.
      pos_ = pos_ < 0 ? -1 : count();
      // climb leaves pos_ on the directory just finished, and the next pass moves beyond it
      // instead of entering it again.
      if (!climb(direction)) return false;
      continue;
    }
    const FI& fi = *table_.at(pos_);
    if (fi.type == FI::kFile) return true;
    if (fi.type != FI::kDir) continue;
    // The path is completed before listLevel, which empties the table that fi refers to.
    QNTastr sub(directory());
    sub += fi.name;
    sub += "/";
    if (!listLevel(sub)) return false;
    ++depth_;
    // The subdirectory is entered from the end facing the direction of travel, so stepping back
    // goes through it from its last entry.
    pos_ = direction > 0 ? -1 : count();
  }
}

// Leaves the directory of the table for its parent and makes the directory just left
// the position to go on from. False at the start directory (unless climbing is
// allowed), at the top of the tree and on an error.
bool QNTdirLister::climb(int) {
  // Climbing above the start makes depth_ negative; from there on only allowClimb_ permits going
  // further up.
  if (depth_ <= 0 && !allowClimb_) return false;
  QNTastr parent(directory());
  const QNTastr left = splitName(parent);
  if (parent.isEmpty() || left.isEmpty()) return false;
  if (!listLevel(parent)) return false;
  --depth_;
  pos_ = find(left);
  // The directory may have been removed or renamed since it was entered, and then there is no
  // place to go on from.
  if (pos_ < 0) {
    pos_ = kNone;
    error_ = QNNdirError::kListerLostDir;
    return false;
  }
  return true;
}

int QNTdirLister::find(const QNTastrc& name) const {
  const QNTastr key(name);
  // Bisecting works only while the table is in the order of nameOrder, so after
  // setSortMode(kSortName) call sort() before find. The other modes are searched entry by entry.
  if (sortMode_ == kSortName) {
    int lo = 0;
    int hi = count() - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const int c = nameOrder(table_.at(mid)->name, key);
      if (c == 0) return mid;
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return -1;
  }
  for (int i = 0; i < count(); ++i) {
    if (table_.at(i)->name.equals(key)) return i;
  }
  return -1;
}

int QNTdirLister::findByExt(bool forward, int from, const char* const* extList) const {
  const int direction = forward ? 1 : -1;
  // The entry at from is not tested itself: -1 going forward begins at the first entry, count()
  // going backward at the last.
  for (int i = from + direction; i >= 0 && i < count(); i += direction) {
    if (QNTdirReader::extensionIndexOf(table_.at(i)->name, extList, true) >= 0) return i;
  }
  return -1;
}

QNTastr QNTdirLister::entryName(int i) const {
  const FI* fi = entry(i);
  return fi != nullptr ? fi->name : QNTastr();
}

QNTastr QNTdirLister::entryPath(int i) const {
  const FI* fi = entry(i);
  if (fi == nullptr) return QNTastr();
  QNTastr path(directory());
  path += fi->name;
  return path;
}

int QNTdirLister::extensionIndex(const char* const* list, bool noCase) const {
  const FI* fi = current();
  // -1 means either no current entry or no matching extension.
  return fi != nullptr ? QNTdirReader::extensionIndexOf(fi->name, list, noCase) : -1;
}

QNTastr QNTdirLister::splitName(QNTastr& path) {
  path.removeSlash();
  const char* text = path.text();
  int slash = -1;
  for (int i = path.length() - 1; i >= 0; --i) {
    if (text[i] == '/') {
      slash = i;
      break;
    }
  }
  // A slash at index 0 counts as no directory part: "/a" is returned whole and path is emptied.
  // This ends the climb at the top level and makes openAt refuse such a path.
  if (slash <= 0) {
    QNTastr whole(path);
    path.clear();
    return whole;
  }
  // The name is copied out before path is reassigned, because text points into path.
  QNTastr name(text + slash + 1);
  path = QNTastr::midRange(path, 0, slash + 1);
  return name;
}

QNTastr QNTdirLister::baseName(const QNTastrc& path) {
  const char* text = path.text();
  int slash = -1;
  int dot = -1;
  // Going backwards, the first dot met is the last one of the name, and the scan ends at the
  // slash, so dots in directory names do not count.
  for (int i = path.length() - 1; i >= 0 && slash < 0; --i) {
    if (text[i] == '/') slash = i;
    if (text[i] == '.' && dot < 0 && slash < 0) dot = i;
  }
  const int from = slash + 1;
  // "/d/a.tar.gz" gives "a.tar"; a name whose only dot is its first character gives an empty
  // result.
  const int to = dot >= from ? dot : path.length();
  return QNTastr::midRange(path, from, to);
}
