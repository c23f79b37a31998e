// The TL stream manager that reads the stream list from a text file (a unit path, under
// the unit root), which another part of the unit writes. The file is opened again only
// when its modification time changed. Lines: "Sxxx <dotted address><TAB or blank>...
// 'name'", "# comment", or "<hex address><blanks>name"; a hex address whose bytes were
// written the other way round (0xC0EF under the mask 0xC8EF) is turned back.
#pragma once

#include <cstdint>

#include "widgets/QNTtlStrmMgrBase.h"

class QNTtlStrmMgrFile : public QNTtlStrmMgrBase {
 public:
  // The path is not copied; null sets none.
  explicit QNTtlStrmMgrFile(const char* path = nullptr) : path_(path) {}
  ~QNTtlStrmMgrFile() override = default;

  // 1 read, 0 unchanged (the file is not opened), -4736 no path, or parseFile's code
  // (the stored time then stays, so that the next call tries again).
  int read(QNTvector<TLS>& list) override;
  // Empties list and reads the file into it: 0, -4744 empty path, -4735 the file does
  // not open, -4734 a malformed line (the lines before it stay).
  static int parseFile(const char* path, QNTvector<TLS>& list);

  void setPath(const char* path) { path_ = path; }
  const char* path() const { return path_; }
  // Of the last successful read: 0 before one, -1 when the file could not be examined.
  int64_t fileTime() const { return fileTime_; }

 private:
  const char* path_;
  int64_t fileTime_ = 0;
};
