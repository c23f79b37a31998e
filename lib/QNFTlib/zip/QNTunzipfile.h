// Lists the entries of an existing zip archive and extracts them into memory or into
// files. The archive format and the inflating are minizip's; this class adds the entry
// list, the buffers, a limit on what one entry may inflate to and the module's result
// codes (QNTzipErrors.h). The archive is opened afresh by every operation and closed
// before it returns. Entry names are only compared, never used as paths: extractAll
// writes under names the caller gives. Not a writer (QNTzipfile).
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTunzipfile {
 public:
  struct FI {
    QNTastr name;       // as stored in the archive
    uint64_t size = 0;  // uncompressed, as listed
    // Made on a Unix system with the file type of a symbolic link: its bytes are the
    // link's target, not a file's content.
    bool link = false;
  };

  static constexpr int kReadBlock = 2048;
  static constexpr int kNameBuffer = 2048;
  // What extract takes into memory unless told otherwise: far above any configuration
  // or log file, far below what a small hostile archive could inflate to.
  static constexpr uint64_t kDefaultMaxEntrySize = uint64_t{64} << 20;

  QNTunzipfile();
  QNTunzipfile(const QNTunzipfile&) = delete;
  QNTunzipfile& operator=(const QNTunzipfile&) = delete;

  // Reads the entry list of the archive at path (a unit path) and keeps the path for
  // the other operations: 0 or a code.
  [[nodiscard]] int open(const QNTastrc& path);
  // The bytes of the entry named exactly name (case-sensitive) in a: 0 or a code; a
  // is empty after a failure. An entry listed or inflating beyond maxEntrySize is
  // refused (kZipEntryTooLarge); one whose bytes do not match its CRC is a read
  // failure.
  [[nodiscard]] int extract(const QNTastrc& name, QNTbyteArray& a);
  // Writes entry i (archive order) to folder + "/" + names[i] (unit paths); an empty
  // name skips the entry. names must have one name per listed entry.
  [[nodiscard]] int extractAll(const QNTvector<QNTastr>& names, const QNTastrc& folder);

  const QNTvector<FI>& entries() const { return entries_; }
  const QNTastr& path() const { return path_; }

  // Set directly; the byte array of extract holds at most 2 GiB - 1 whatever it says.
  uint64_t maxEntrySize = kDefaultMaxEntrySize;

 private:
  [[nodiscard]] int readEntries(void* zip);
  [[nodiscard]] int copyEntryToFile(void* zip, const char* target);

  QNTastr path_;
  QNTvector<FI> entries_;
  std::unique_ptr<uint8_t[]> buffer_;
};
