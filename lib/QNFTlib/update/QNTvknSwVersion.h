// The version record of the software in an update archive and in each flash bank, with
// the reader and writer of its file "version.txt": five lines ("SoftwareUpdateArchive V1",
// product, version, date with an optional time, kind). Not the archive reader: that is
// QNTvknSwUpdate.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/time/QNTpackedDate.h"

class QNTvknSwVersion {
 public:
  enum Kind : int32_t { kFullImage = 0, kPartition = 1, kAppFiles = 2, kNone = 3 };

  static constexpr const char* kFirstLine = "SoftwareUpdateArchive V1";
  static constexpr const char* kFileName = "version.txt";
  static constexpr const char* kExecutingFile = "/flash/dovuvez/version.txt";
  static constexpr const char* kAlternateDir = "/flash/alt";
  static constexpr int kMaxFileSize = 1000;

  // 0, or -5847 for any deviation (kind then stays kNone; the fields read so far keep
  // their new values).
  [[nodiscard]] int parse(const char* text);
  // YYYY-MM-DD, followed by a blank and hh:mm unless the time is 00:00.
  QNTastr dateText() const;
  // version, a blank and dateText; defaultText for a record of kind kNone.
  QNTastr toText(const char* defaultText) const;
  // 0, -5848 cannot be opened, -5847 longer than kMaxFileSize, unreadable or malformed.
  int readFile(const char* path);
  // The executing bank's file for an even bank, the alternate bank's for an odd one.
  int readBank(int bank);
  // Writes "version.txt" into the directory through "version.tmp.txt", which is read
  // back before it is renamed: 0, -5849, -5840, -5845, -5846, -5822, -5821.
  [[nodiscard]] int writeFile(const char* directory) const;

  QNTastr product;
  QNTastr version;
  QNTpackedDate date;
  int32_t kind = kNone;

 private:
  [[nodiscard]] int parseDateLine(const char* line);
  QNTastr fileText() const;
};
