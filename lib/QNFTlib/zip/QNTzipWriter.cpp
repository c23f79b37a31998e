/*
 * The public add methods check their arguments, turn the backslashes of the entry name into
 * slashes and end in addEntry for bytes in memory or in addFromDisk for a file. Both of these open
 * one entry, fill it and close it before they return, so two entries are never open at once. They
 * share the minizip handle archive_, which is null while no archive is open and then makes every
 * add return false. The archive is complete only once close has written the central directory.
 */
#include "QNFTlib/zip/QNTzipWriter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <zip.h>

#include "QNFTlib/zip/QNFzipEntry.h"
#include "platform/board/Board.h"

namespace {

std::string withSlashes(const char* name) {
  std::string text(name);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

constexpr size_t kCopyBlock = 65536;
constexpr uLong kDosDirectoryAttribute = 0x10;
constexpr int kMaxLevel = 9;

// Names that would leave the extraction directory or name a drive are refused, as the
// archive format's own rules ask.
bool validName(const std::string& name) {
  return !name.empty() && name.front() != '/' && name.find(':') == std::string::npos;
}

// -1 is zlib's default; anything above its best level counts as the best.
int zlibLevel(int level) { return level > kMaxLevel ? kMaxLevel : (level < -1 ? -1 : level); }

// The entry's time is the moment it is added.
bool openEntry(zipFile zip, const std::string& name, int level, bool directory, bool large) {
  return QNFzipOpenEntry(zip, name.c_str(), std::time(nullptr), zlibLevel(level),
                         directory ? kDosDirectoryAttribute : 0, large);
}

}  // namespace

QNTzipWriter::QNTzipWriter(const char* path) {
  if (path != nullptr) open(path);
}

// The result of close is lost here; a caller that must know whether the archive is complete calls
// close itself first.
QNTzipWriter::~QNTzipWriter() { close(); }

bool QNTzipWriter::open(const char* path) {
  close();
  if (path == nullptr) return false;
  archive_ = zipOpen64(platform::unitPath(path).c_str(), APPEND_STATUS_CREATE);
  return archive_ != nullptr;
}

bool QNTzipWriter::close() {
  if (archive_ == nullptr) return false;
  const int result = zipClose(static_cast<zipFile>(archive_), nullptr);
  // Cleared whatever the result, so that a second close, or the destructor after a close, does not
  // hand the same handle to zipClose again.
  archive_ = nullptr;
  return result == ZIP_OK;
}

bool QNTzipWriter::addEntry(const std::string& name, const void* data, size_t size, int level) {
  if (archive_ == nullptr || !validName(name)) return false;
  zipFile zip = static_cast<zipFile>(archive_);
  if (!openEntry(zip, name, level, name.back() == '/', false)) return false;
  bool ok = true;
  // A directory comes with null data and size 0, so nothing is written for it. Other sizes come
  // from addMemory's positive int, so the cast to unsigned loses nothing.
  if (size > 0) ok = zipWriteInFileInZip(zip, data, static_cast<unsigned>(size)) == ZIP_OK;
  // The close stands before the && so that it also runs after a failed write; an entry left open
  // would get in the way of the next one.
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool QNTzipWriter::addFromDisk(const char* sourcePath, const std::string& name, int level) {
  // A name ending in a slash denotes a directory, which cannot hold a file's bytes.
  if (archive_ == nullptr || !validName(name) || name.back() == '/') return false;
  std::FILE* file = std::fopen(platform::unitPath(sourcePath).c_str(), "rbe");
  if (file == nullptr) return false;
  zipFile zip = static_cast<zipFile>(archive_);
  // Zip64 records only where the size needs them: older readers expect none.
  const bool large = fseeko(file, 0, SEEK_END) == 0 && ftello(file) >= 0xFFFFFFFFLL;
  // Measuring the size left the file at its end; without going back to the start the copy would
  // find no bytes.
  bool ok = fseeko(file, 0, SEEK_SET) == 0 && openEntry(zip, name, level, false, large);
  if (ok) {
    std::unique_ptr<char[]> block(new char[kCopyBlock]);
    ok = QNFzipCopyFile(zip, file, block.get(), kCopyBlock) == QNTzipCopyResult::done;
    ok = (zipCloseFileInZip(zip) == ZIP_OK) && ok;
  }
  std::fclose(file);
  return ok;
}

bool QNTzipWriter::addDirectory(const char* name) {
  if (archive_ == nullptr || isEmpty(name)) return false;
  std::string entry = withSlashes(name);
  if (entry.back() != '/') entry += '/';
  return addEntry(entry, nullptr, 0, kDefaultLevel);
}

bool QNTzipWriter::addFileAs(const char* sourcePath, const char* entryName, int level) {
  if (archive_ == nullptr || isEmpty(sourcePath) || isEmpty(entryName)) return false;
  return addFromDisk(sourcePath, withSlashes(entryName), level);
}

bool QNTzipWriter::addFile(const char* path, int nameOffset, int level) {
  if (archive_ == nullptr || isEmpty(path)) return false;
  const std::string slashed = withSlashes(path);
  std::string name;
  // Slashes replace backslashes one for one, so an offset counted in path also fits slashed. For
  // /data/logs/a.txt an offset of -1 gives a.txt and 6 gives logs/a.txt, while 0 keeps the leading
  // slash and is refused by validName. An offset at or past the end leaves the name empty, which
  // is refused too.
  if (nameOffset < 0) {
    const size_t last = slashed.find_last_of('/');
    name = last == std::string::npos ? slashed : slashed.substr(last + 1);
  } else if (static_cast<size_t>(nameOffset) <= slashed.size()) {
    name = slashed.substr(static_cast<size_t>(nameOffset));
  }
  return addFromDisk(path, name, level);
}

bool QNTzipWriter::addMemory(const void* data, int size, const char* entryName, int level) {
  if (archive_ == nullptr || size < 1 || data == nullptr || isEmpty(entryName)) return false;
  return addEntry(withSlashes(entryName), data, static_cast<size_t>(size), level);
}
