// Replaces a file with new content without ever writing through what stands at its
// name: the content goes into a new temporary file beside it (created exclusively,
// so never an existing file or a link), which is renamed over the name at the end. A
// link at the name is replaced, never followed. Paths are unit paths. Not for files
// that must keep their inode (wpa_supplicant.conf) and not a synced write
// (QNTsyncedFile, for flash).
#pragma once

#include <cstdio>
#include <string>

class QNTfileReplacer {
 public:
  QNTfileReplacer() = default;
  QNTfileReplacer(const QNTfileReplacer&) = delete;
  QNTfileReplacer& operator=(const QNTfileReplacer&) = delete;
  // An unfinished temporary file is removed.
  ~QNTfileReplacer();

  // The stream of the new temporary file for target (the caller closes it before
  // commit), or null when none can be created in target's folder.
  FILE* create(const std::string& target);
  // The unit path of the temporary file, for writers that take a path.
  const std::string& temporaryPath() const { return temporary_; }
  // Renames the closed temporary file over the target: true on success; on failure
  // the temporary file is removed and the target stays as it was.
  bool commit();
  // Removes the temporary file.
  void discard();

 private:
  std::string target_;
  std::string temporary_;
};
