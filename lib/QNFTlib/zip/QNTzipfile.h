// Collects the members of a new zip archive (files on disk, blocks of memory) and
// writes them all in one call, under their names or, with stripFolders, under the
// part after the last "/". The format is minizip's; this class adds the member list,
// the naming rules, the time stamps and the module's result codes (QNTzipErrors.h).
// Not for adding to an existing archive, and not a reader (QNTunzipfile).
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTzipfile {
 public:
  struct R {
    QNTastr name;
    const uint8_t* data = nullptr;  // null: a file on disk
    int32_t length = 0;
  };

  static constexpr int kReadBlock = 16384;

  QNTzipfile();
  QNTzipfile(const QNTzipfile&) = delete;
  QNTzipfile& operator=(const QNTzipfile&) = delete;

  // A block of memory stored under name; not copied, so it must stay valid until
  // write. Ignored for a negative length, and for a length above 0 without data.
  void addData(const QNTastrc& name, const void* data, int32_t length);
  // A file read at write time from baseFolder + name (a unit path).
  void addFile(const QNTastrc& name);
  int memberCount() const { return members_.count(); }

  // Writes every member into a new archive at path (a unit path): 0 or a code of
  // QNTzipErrors.h. Names are checked before anything is created. A missing source
  // file (or one that is not a regular file) fails the write with failOnMissing set
  // and is left out without it. Once the archive was created the member list is
  // empty, whatever the result; a failed write leaves no archive behind.
  [[nodiscard]] int write(const QNTastrc& path, bool failOnMissing);

  // Set directly before write. With a base folder, file members are read from
  // baseFolder + name and absolute names are refused. A level of 0 stores, 1..9
  // deflate at that level, anything else at zlib's default level.
  QNTastr baseFolder;
  int32_t level = -1;
  uint32_t stripFolders = 0;

 private:
  [[nodiscard]] int checkNames();
  int writeMember(void* zip, const R& member, bool failOnMissing);
  int writeFileMember(void* zip, const char* archiveName, const R& member, bool failOnMissing);

  QNTvector<R> members_;
  std::unique_ptr<uint8_t[]> buffer_;
};
