// A path text held by an object: the directory given to createTempFile, or the owner
// of a created temporary file's name, whose removeFile() deletes it. Not a path parser
// (QNTfilePath is one).
#pragma once

#include <cstdio>
#include <string>

class QNTastr;

class QNTtmpPath {
 public:
  QNTtmpPath() = default;
  explicit QNTtmpPath(const char* s);

  // Null when unset (a null or empty text was given).
  const char* path() const { return set_ ? path_.c_str() : nullptr; }
  // Deletes the file named by the path and unsets it.
  void removeFile();

 private:
  std::string path_;
  bool set_ = false;
};

// Creates a new file "tmpQK-" plus six random characters in dir ("/tmp/" when unset),
// mode 0600, open for writing. Null on failure, with *name null or the string cleared.
// A non-null name receives the unit path: a new heap copy (the caller frees it) or the
// string's new text.
FILE* createTempFile(const QNTtmpPath& dir, char** name);
FILE* createTempFile(const QNTtmpPath& dir, QNTastr* name);
