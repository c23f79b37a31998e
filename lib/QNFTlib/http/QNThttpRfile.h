// A response that streams a file, so large files are never held in memory: a reader of
// data() gets it in blocks of 32 KiB read into a buffer, while a connection sends it
// from the file to the socket directly, up to 2 MiB a call (no buffer is involved, and
// the bound keeps one download from holding the loop). Not for files that change while
// they are sent: a file that shrinks ends the body early.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QNFTlib/http/QNThttpLimits.h"
#include "QNFTlib/http/QNThttpResponse.h"

class QNThttpRfile : public QNThttpResponse {
 public:
  static constexpr int kBufferSize = 32768;
  static constexpr int kDirectChunk = 2 * 1024 * 1024;

  // Without a usable regular file the response has no header (and is never sent). The
  // content type is one that the build's file types hold, else application/octet-stream.
  QNThttpRfile(const char* path, const char* attachmentName,
               const QNThttpLimits& build = QNThttpLimits::web());
  // Sends a file that is already open (the response owns fd from now, also when it has
  // no header): only a regular file, its content type taken from typeName's extension.
  QNThttpRfile(int fd, const char* typeName, const char* attachmentName);
  ~QNThttpRfile() override;

  // The MIME index that a file response of the build gives path.
  static int typeOfPath(const char* path, const QNThttpLimits& build);

  // The file is deleted from disk once the response goes.
  void setRemoveAfterSend(bool on) { removeAfterSend_ = on; }

 protected:
  const uint8_t* bodyNext(int32_t& count) override;
  void bodyConsume(int32_t n) override;
  int bodyFileRange(int64_t& offset, int32_t& count) override;

 private:
  void closeFile();
  void setOpenFileHeader(const char* typeName, const char* attachmentName);

  int fd_ = -1;
  // Body bytes consumed so far: the file offset of the next one.
  int64_t sent_ = 0;
  bool ended_ = false;
  // Only for data(): allocated at its first use.
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t bufferLeft_ = 0;
  const uint8_t* bufferNext_ = nullptr;
  bool removeAfterSend_ = false;
  std::string path_;
};
