// The older generation's file helpers over QNTstr: a helper that keeps the working
// directory and copies files, a one-level directory reader, a recursive collector of
// file paths and the byte-list printer QNThexPrt. Paths are used as given (no unit
// root); failures are reported by results only, nothing is printed.
//
// The reader here lives in the namespace qnstr: the newer generation's QNTdirReader
// (dirs/) follows links and resolves unit paths, this one does neither.
#pragma once

#include <cstdint>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/print/QNTmodifier.h"
#include "QNFTlib/qnstring/QNTstr.h"

class QNTfsHelper {
 public:
  static constexpr uint32_t kDefaultCopyBuffer = 65536;
  static constexpr uint32_t kMinCopyBuffer = 1024;
  // copyFile results.
  static constexpr int kCopyNoSource = -1;
  static constexpr int kCopyNoDestination = -2;
  static constexpr int kCopyReadError = -3;
  static constexpr int kCopyWriteError = -4;
  static constexpr int kCopyEmptyName = -5;
  static constexpr int kCopyNoBuffer = -6;
  static constexpr int kCopyNoStatus = -7;
  static constexpr int kCopyNoTimes = -8;

  // With saveDir the working directory is kept and restored by the destructor.
  explicit QNTfsHelper(bool saveDir = false);
  ~QNTfsHelper();
  QNTfsHelper(const QNTfsHelper&) = delete;
  QNTfsHelper& operator=(const QNTfsHelper&) = delete;

  // At least kMinCopyBuffer; the next copy allocates the buffer anew.
  void setCopyBufferSize(uint32_t n);
  uint32_t copyBufferSize() const { return copyBufferSize_; }
  const QNTstr& savedDir() const { return savedDir_; }

  static QNTstr currentDir();
  // chdir, mkdir, rmdir: their results; -1 for an empty path.
  static int changeDir(const QNTstr& path);
  static int makeDir(const QNTstr& path, mode_t mode);
  static int removeDir(const QNTstr& path);
  static int removeFile(const QNTstr& path);
  static int status(const QNTstr& path, struct stat& record, bool followLinks);
  // -1 empty path or no status; 1 regular file, 2 directory, 3 symbolic link, 0 other
  // (links not followed).
  static int fileType(const QNTstr& path);
  // The bytes copied, or a kCopy code. With keepTimes the destination gets the
  // source's access and modification times.
  int64_t copyFile(const QNTstr& source, const QNTstr& destination, bool keepTimes);

 private:
  QNTstr savedDir_;
  uint32_t copyBufferSize_ = kDefaultCopyBuffer;
  std::vector<uint8_t> copyBuffer_;
};

namespace qnstr {

class QNTdirReader {
 public:
  QNTdirReader() = default;
  ~QNTdirReader() { close(); }
  QNTdirReader(const QNTdirReader&) = delete;
  QNTdirReader& operator=(const QNTdirReader&) = delete;

  // Opens the directory as passed; dirPath() loses a trailing '/' ("/" becomes "").
  // False when it cannot be opened.
  bool open(const QNTstr& path);
  void close();
  // The next entry, its status read from fullPath() without following a link (a
  // failed read is not reported); false at the end or without a stream.
  bool next();

  const QNTstr& dirPath() const { return dirPath_; }
  QNTstr name() const;
  QNTstr fullPath() const;
  bool isFile() const;
  // "." and ".." count only withDots.
  bool isDir(bool withDots) const;
  // The mode word, 0 without an entry.
  uint32_t mode() const;
  // The part after the name's last '.', with the dot when asked; empty without a dot.
  QNTstr extension(bool withDot) const;

 private:
  QNTstr dirPath_;
  DIR* dir_ = nullptr;
  dirent* entry_ = nullptr;
  struct stat status_ {};
};

// Appends the path of every regular file below dir, recursively, as dir + "/" + name
// (links are not followed).
void collectFiles(const QNTstr& dir, QNTlist2<QNTstr>& list);
// The same after removing one trailing '/' from dir.
void collectFilesTrimmed(const QNTstr& dir, QNTlist2<QNTstr>& list);

}  // namespace qnstr

// Prints bytes as " 0xAB," each, perLine a line, each line opened by a blank and ended
// by a line end (a short last line too). Nothing for a count below 1. The bytes are
// borrowed for the statement.
class QNThexPrt : public QNTmodifier {
 public:
  QNThexPrt(const void* data, int count, int perLine)
      : data_(static_cast<const uint8_t*>(data)), count_(count), perLine_(perLine) {}
  void apply(QNTprint& p) const override;

 private:
  const uint8_t* data_;
  int count_;
  int perLine_;
};
