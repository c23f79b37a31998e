/*
 * Lists the entries of a zip archive and unpacks one into memory or all of them into files. open
 * reads the list and keeps the path, not a handle: extract and extractAll open the archive again
 * and walk it in the order of the list, so that index i in entries_ stands for the i-th entry of
 * the walk. A path_ that is not empty marks a successful open, and both refuse to work without it.
 * They share buffer_, so two extractions on one object must not overlap.
 */
#include "QNFTlib/zip/QNTunzipfile.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <unzip.h>

#include "QNFTlib/zip/QNTzipErrors.h"
#include "platform/board/Board.h"

namespace {

// The host byte of "version made by" for Unix, and the file type bits of the mode that
// such an archive keeps in the high half of the external attributes.
constexpr uLong kUnixHost = 3;
constexpr uLong kFileTypeMask = 0170000;
constexpr uLong kSymbolicLink = 0120000;

// Closes the archive on whatever path leaves the method; unique_ptr does not call it for an
// archive that failed to open.
struct ArchiveCloser {
  void operator()(void* zip) const { unzClose(zip); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

Archive openArchive(const QNTastrc& path) {
  return Archive(unzOpen64(platform::unitPath(path.text()).c_str()));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Closes the current entry; a CRC that does not match the bytes read is a failure.
int closeEntry(unzFile zip) { return unzCloseCurrentFile(zip) == UNZ_OK ? 0 : kZipReadFailed; }

}  // namespace

QNTunzipfile::QNTunzipfile() : buffer_(new uint8_t[kReadBlock]) {}

int QNTunzipfile::open(const QNTastrc& path) {
  // List and path go first, so that a failed open leaves the object not opened instead of with the
  // previous archive.
  entries_.clear();
  path_.clear();
  if (path.isEmpty()) return kZipBadArgument;
  Archive zip = openArchive(path);
  if (!zip) return kZipCannotOpen;
  const int result = readEntries(zip.get());
  // Set only after the whole list was read, since extract and extractAll take it as the sign of a
  // complete list.
  if (result == 0) path_ = path;
  return result;
}

int QNTunzipfile::readEntries(void* zip) {
  if (unzGoToFirstFile(zip) != UNZ_OK) return kZipReadFailed;
  char name[kNameBuffer];
  for (;;) {
    unz_file_info64 info{};
    // One byte is held back for the NUL, because minizip adds none when the name fills the space
    // it was given.
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      entries_.clear();
      return kZipReadFailed;
    }
    // size_filename is the length in the archive and may exceed the buffer; such a name is cut to
    // sizeof name - 1 characters.
    name[std::min<uLong>(info.size_filename, sizeof name - 1)] = 0;
    FI entry;
    entry.name = name;
    entry.size = info.uncompressed_size;
    // A mode of 0120777 in the high half gives 0120777 & 0170000 = 0120000, a symbolic link.
    entry.link = (info.version >> 8) == kUnixHost &&
                 ((info.external_fa >> 16) & kFileTypeMask) == kSymbolicLink;
    entries_.add(entry);
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) return 0;
    if (next != UNZ_OK) {
      // A partial list is dropped, so entries_ holds the whole archive or nothing.
      entries_.clear();
      return kZipReadFailed;
    }
  }
}

int QNTunzipfile::extract(const QNTastrc& name, QNTbyteArray& a) {
  a.resize(0);
  if (path_.isEmpty()) return kZipNotOpened;
  Archive zip = openArchive(path_);
  if (!zip) return kZipCannotOpen;
  if (unzGoToFirstFile(zip.get()) != UNZ_OK) return kZipReadFailed;
  int index = 0;
  for (;; ++index) {
    // Checked before at(index), so the walk stays inside the list even if the file at this path
    // has gained entries since open.
    if (index == entries_.count()) return kZipEntryNotFound;
    // With repeated names the first entry in archive order is taken.
    if (entries_.at(index)->name.equals(name)) break;
    const int next = unzGoToNextFile(zip.get());
    if (next == UNZ_END_OF_LIST_OF_FILE) return kZipEntryNotFound;
    if (next != UNZ_OK) return kZipReadFailed;
  }
  // Caps the limit at 2147483647 even when maxEntrySize is larger.
  const uint64_t limit = std::min<uint64_t>(maxEntrySize, std::numeric_limits<int32_t>::max());
  if (entries_.at(index)->size > limit) return kZipEntryTooLarge;
  if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return kZipReadFailed;
  // The listed size is the archive's word only: the limit holds for what inflates.
  uint64_t total = 0;
  int result = 0;
  for (;;) {
    const int n = unzReadCurrentFile(zip.get(), buffer_.get(), kReadBlock);
    if (n == 0) break;
    if (n < 0) {
      result = kZipReadFailed;
      break;
    }
    total += static_cast<uint64_t>(n);
    // Tested before the append, so that a never grows past the limit.
    if (total > limit) {
      result = kZipEntryTooLarge;
      break;
    }
    a.append(buffer_.get(), n);
  }
  // The entry is closed after a failed read too, but an earlier error keeps its code and the CRC
  // result counts only when there was none.
  const int closed = closeEntry(zip.get());
  if (result == 0) result = closed;
  // The caller gets the whole entry or an empty array, never a part.
  if (result != 0) a.resize(0);
  return result;
}

// names runs parallel to the list: names.at(i) is the target of entry i, and an empty one skips
// that entry. The first failure ends the run, and files written before it stay.
int QNTunzipfile::extractAll(const QNTvector<QNTastr>& names, const QNTastrc& folder) {
  if (path_.isEmpty()) return kZipNotOpened;
  if (names.count() != entries_.count()) return kZipBadArgument;
  if (names.count() == 0) return 0;
  Archive zip = openArchive(path_);
  if (!zip) return kZipCannotOpen;
  QNTastr dir = folder;
  if (dir.endsWith("/")) dir.removeSlash();
  if (unzGoToFirstFile(zip.get()) != UNZ_OK) return kZipReadFailed;
  for (int i = 0;; ++i) {
    const QNTastr& target = *names.at(i);
    if (!target.isEmpty()) {
      QNTastr path = dir;
      // With dir "out" the target "a.txt" gives "out/a.txt"; a target that begins with "/" brings
      // its own separator.
      if (!dir.isEmpty() && target.text()[0] != '/') path += "/";
      path += target;
      if (const int result = copyEntryToFile(zip.get(), path.text()); result != 0) return result;
    }
    const int next = unzGoToNextFile(zip.get());
    // Ends with the archive or with the names, whichever comes first, so that names.at(i) stays in
    // range: with three names i = 2 is the last.
    if (next == UNZ_END_OF_LIST_OF_FILE || (next == UNZ_OK && i + 1 == names.count())) return 0;
    if (next != UNZ_OK) return kZipReadFailed;
  }
}

int QNTunzipfile::copyEntryToFile(void* zip, const char* target) {
  // The entry is opened before the file, because "wbe" empties an existing target, which should
  // not happen for an entry that cannot be opened.
  if (unzOpenCurrentFile(zip) != UNZ_OK) return kZipReadFailed;
  std::unique_ptr<std::FILE, FileCloser> file(
      std::fopen(platform::unitPath(target).c_str(), "wbe"));
  if (!file) {
    unzCloseCurrentFile(zip);
    return kZipCannotCreate;
  }
  int result = 0;
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer_.get(), kReadBlock);
    if (n == 0) break;
    if (n < 0) {
      result = kZipReadFailed;
      break;
    }
    if (std::fwrite(buffer_.get(), 1, static_cast<size_t>(n), file.get()) !=
        static_cast<size_t>(n)) {
      result = kZipCannotCreate;
      break;
    }
  }
  const int closed = closeEntry(zip);
  // fclose writes out what is still buffered, so its failure counts as a failed write. release
  // gives up ownership first, or FileCloser would close the file a second time.
  if (std::fclose(file.release()) != 0 && result == 0) result = kZipCannotCreate;
  // A read or write error goes before the CRC result.
  return result == 0 ? closed : result;
}
