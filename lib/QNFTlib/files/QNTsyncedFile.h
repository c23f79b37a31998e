// Replaces a file so that a crash or a power cut leaves either the old or the new
// content: the bytes go to a temporary file, which is flushed and synced, renamed over
// the target, and the folder is synced after the rename. Not for files that are
// appended to or kept open. Paths are real paths (already mapped to the unit root).
#pragma once

#include <cstdio>
#include <string>

class QNTsyncedFile {
 public:
  static constexpr int kOk = 0;
  static constexpr int kCannotCreate = -1;
  static constexpr int kCannotWrite = -2;
  static constexpr int kCannotRename = -3;

  QNTsyncedFile() = default;
  QNTsyncedFile(const QNTsyncedFile&) = delete;
  QNTsyncedFile& operator=(const QNTsyncedFile&) = delete;
  // An unfinished temporary file is removed.
  ~QNTsyncedFile();

  // Creates (or empties) the temporary file: kOk or kCannotCreate.
  int create(const std::string& temporaryPath);
  // Appends bytes: false once any write failed (errno of the first failure in error()).
  bool write(const void* data, size_t n);
  bool write(const std::string& text) { return write(text.data(), text.size()); }
  // Flush, sync, close and rename over target: kOk, kCannotWrite (the temporary file
  // is removed) or kCannotRename (the temporary file stays beside the old target).
  int commit(const std::string& targetPath);
  int error() const { return error_; }

  // The whole replacement in one call.
  static int replace(const std::string& temporaryPath, const std::string& targetPath,
                     const void* data, size_t n);

 private:
  void discard();

  std::string temporary_;
  FILE* file_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};
