// The file-system helper every process uses: status queries, a file copy with
// readable error texts, directory creation along a path, removal, renaming, and text
// operations that split and adjust path strings. Absolute unit paths resolve under
// the unit root. Not for reading or writing file contents (QNTfilein, QNTfileout).
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class QNTastrs;
class QNTfilePath;

struct QNTfileInfo {
  int32_t type = 0;      // as QNTfileSystem::type
  int64_t size = -1;     // bytes
  int64_t modTime = -1;  // seconds since 1970
};

class QNTfileSystem {
 public:
  // Status, following symbolic links: 0 missing, 1 regular file, 2 directory, 3 other.
  int type(const QNTastrc& path) const;
  int64_t size(const QNTastrc& path) const;     // -1 when the status cannot be read
  int64_t modTime(const QNTastrc& path) const;  // -1 when the status cannot be read
  bool info(const QNTastrc& path, QNTfileInfo& out) const;
  // The system's text for the current error number, also stored through errorOut.
  QNTastr lastError(int* errorOut) const;

  // 0, or -7644 when the system call fails.
  int remove(const QNTastrc& path) const;
  int makeDir(const QNTastrc& path) const;
  int removeDir(const QNTastrc& path) const;
  int changeDir(const QNTastrc& path) const;
  int rename(const QNTastrc& from, const QNTastrc& to) const;
  QNTastr currentDir() const;

  // Copies one file byte for byte. 0, or -7646 source, -7645 destination, -7633 read
  // error, -7634 write error (also a failed flush or close, and a failed sync of a
  // destination on flash); after a failed write a partial destination file is removed.
  // errors (when not null) receives the reason.
  [[nodiscard]] int copy(const QNTastrc& source, const QNTastrc& destination,
                         QNTastrs* errors) const;

  // One directory level, no recursion (defined with the directory reader in dirs/,
  // link qnft_dirs). removeFiles deletes every regular file of dir and, with removeDir,
  // dir itself; copyFiles copies every regular file of srcDir into dstDir. Entries
  // whose status cannot be read are passed over. 0, or a code of QNTdirsErrors.h, or
  // the failed copy's code.
  [[nodiscard]] int removeFiles(const QNTastr& dir, bool removeDir) const;
  [[nodiscard]] int copyFiles(const QNTastr& srcDir, const QNTastr& dstDir, QNTastrs* errors) const;

  // Creates the leading depth components of path as directories (depth < 1 counts from
  // the end: 0 all, -1 all but the last). 0, -7639 unparsable, -7640 a component is no
  // directory, -7644 a creation failed.
  [[nodiscard]] int makeDirs(const QNTastrc& path, int depth) const;
  [[nodiscard]] int makePathDirs(const QNTfilePath& path, int depth) const;

  // Path texts; a separator is "/" or the backslash unless said otherwise.
  static char separatorChar() { return '/'; }
  static QNTastr separator() { return QNTastr("/"); }
  static QNTastr splitPath(const QNTastrc& path, QNTastr& name, QNTastr& extension);
  // Only "/" counts.
  static QNTastr splitDir(const QNTastrc& path, QNTastr& name);
  static QNTastr fileName(const QNTastrc& path);
  static QNTastr dirName(const QNTastrc& path);
  static QNTastr withSeparator(const QNTastrc& path, bool add);
  // As withSeparator in place, except that an empty path stays empty.
  static void setSeparator(QNTastr& path, bool add);
  // Only "/" counts.
  static bool hasSeparator(const QNTastrc& path);
  static void replaceSeparators(QNTastr& path, char c);
};
