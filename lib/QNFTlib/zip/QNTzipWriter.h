// Writes a zip archive file: files from disk, blocks from memory and directory
// entries, each stored under a name whose backslashes become forward slashes. The zip
// format, compression and central directory are the library's (minizip); this class
// manages the archive's lifetime and the entry names. Not a reader of archives.
#pragma once

#include <string>

class QNTzipWriter {
 public:
  // -1 selects the library's default level.
  static constexpr int kDefaultLevel = -1;

  // A null path leaves the writer closed.
  explicit QNTzipWriter(const char* path);
  ~QNTzipWriter();
  QNTzipWriter(const QNTzipWriter&) = delete;
  QNTzipWriter& operator=(const QNTzipWriter&) = delete;

  // Finishes an open archive first; creates or truncates the file.
  bool open(const char* path);
  // Writes the central directory and closes the file; false when that failed (the
  // file is then incomplete) or nothing was open.
  bool close();
  bool isOpen() const { return archive_ != nullptr; }

  bool addDirectory(const char* name);
  bool addFileAs(const char* sourcePath, const char* entryName, int level);
  // A name offset below 0 stores the path's last component, else the path from that
  // character on.
  bool addFile(const char* path, int nameOffset, int level);
  bool addMemory(const void* data, int size, const char* entryName, int level);

 private:
  bool addEntry(const std::string& name, const void* data, size_t size, int level);
  bool addFromDisk(const char* sourcePath, const std::string& name, int level);

  void* archive_ = nullptr;
};
