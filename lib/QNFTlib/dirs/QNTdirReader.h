// Reads one directory level entry by entry, keeping the current entry's name and its
// file status (links followed). Absolute unit paths resolve under the unit root; the
// paths it hands out stay unit paths. Not recursive (QNTdirwalker), not sorted
// (QNTdirLister).
#pragma once

#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

#include "QNFTlib/strings/QNTastr.h"

class QNTdirReader {
 public:
  QNTdirReader() = default;
  ~QNTdirReader();
  QNTdirReader(const QNTdirReader&) = delete;
  QNTdirReader& operator=(const QNTdirReader&) = delete;

  // Removes a trailing '/' from dir and starts reading it; true when the directory
  // opened and holds a first entry (which next() then hands out).
  bool open(QNTastr& dir);
  // Makes the next entry current: true when there is one and its status could be
  // read. False at the end or on a read error (atEnd() then holds), or for an entry
  // whose status cannot be read (a dangling link, an entry removed meanwhile): its
  // name stays readable and the next call goes on with the following entry.
  bool next();
  // The directory is read to its end or could not be read.
  bool atEnd() const { return dir_ == nullptr && !pending_; }

  const QNTastr& path() const { return path_; }  // ends with '/'
  QNTastr name() const;
  QNTastr fullPath() const;
  bool isFile() const;
  bool isSubdir() const;
  int64_t size() const;
  int64_t mtime() const;
  const struct stat& status() const { return status_; }

  QNTastr extension() const { return extensionOf(name()); }
  int extensionIndex(const char* const* list, bool noCase) const;

  // The text behind the last '.' of name; empty without one, when it is the first
  // character, or when a '/' comes after it.
  static QNTastr extensionOf(const QNTastrc& name);
  // The index of name's extension in the null-terminated list, -1 when absent.
  static int extensionIndexOf(const QNTastrc& name, const char* const* list, bool noCase);
  static bool isDotEntry(const char* name);

 private:
  bool readEntry();
  void close();

  QNTastr path_;
  std::string realPath_;  // path_ resolved under the unit root
  bool pending_ = false;
  bool pendingOk_ = false;
  bool valid_ = false;
  bool statusOk_ = false;
  DIR* dir_ = nullptr;
  struct dirent entry_ = {};
  struct stat status_ = {};
};
