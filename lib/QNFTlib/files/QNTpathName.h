// A file name as three parts of the older string class: directory, name and extension,
// split from a path and put together again. Pure text: nothing looks at the disk. Not
// the path parser of the newer generation (QNTfilePath).
#pragma once

#include "QNFTlib/qnstring/QNTstr.h"

class QNTpathName {
 public:
  QNTpathName() = default;
  // convert: every "\" counts as "/".
  explicit QNTpathName(const char* path, bool convert = false) { split(QNTstr(path), convert); }
  explicit QNTpathName(const QNTstr& path, bool convert = false) { split(path, convert); }

  // The directory is the text before the last "/" ("/" when that is the first
  // character; null without one). The extension follows the file part's last "." unless
  // that "." is its first character, follows only other dots, or ends the path.
  void split(const QNTstr& path, bool convert);
  // The name, and "." with the extension when there is one.
  QNTstr fileName() const;
  // The directory, a "/" unless it is empty or ends with one, then fileName().
  QNTstr fullPath() const;
  // The extension without its leading dots.
  void setExtension(const QNTstr& extension);
  // The component without "/" at either end, appended to the directory behind a "/".
  void appendDirectory(const QNTstr& component);

  const QNTstr& directory() const { return directory_; }
  const QNTstr& name() const { return name_; }
  const QNTstr& extension() const { return extension_; }

 private:
  QNTstr directory_;
  QNTstr name_;
  QNTstr extension_;
};
