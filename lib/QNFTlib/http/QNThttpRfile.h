// A response that streams a file in blocks of 32 KiB, so large files are never held in
// memory. Not for files that change while they are sent: a file that shrinks ends the
// body early.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "QNFTlib/http/QNThttpResponse.h"

class QNThttpRfile : public QNThttpResponse {
 public:
  static constexpr int kBufferSize = 32768;

  // Without a usable regular file the response has no header (and is never sent).
  QNThttpRfile(const char* path, const char* attachmentName);
  ~QNThttpRfile() override;

  // The file is deleted from disk once the response goes.
  void setRemoveAfterSend(bool on) { removeAfterSend_ = on; }

 protected:
  const uint8_t* bodyNext(int32_t& count) override;
  void bodyConsume(int32_t n) override;

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t bufferLeft_ = 0;
  const uint8_t* bufferNext_ = nullptr;
  bool removeAfterSend_ = false;
  std::string path_;
};
