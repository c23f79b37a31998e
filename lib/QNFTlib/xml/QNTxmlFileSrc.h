// A file as the source of an XML reading, read in chunks of a fixed size: each chunk
// is cut after its last white space or ">", and the rest comes again at the start of
// the next one. The path is a unit path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "QNFTlib/xml/QNTxmlSource.h"

class QNTxmlFileSrc : public QNTxmlSource {
 public:
  static constexpr int kMinChunk = 1000;

  // Opens the file for reading; a chunk size below kMinChunk becomes kMinChunk.
  QNTxmlFileSrc(const char* path, int chunkSize);
  QNTxmlFileSrc(const QNTxmlFileSrc&) = delete;
  QNTxmlFileSrc& operator=(const QNTxmlFileSrc&) = delete;
  ~QNTxmlFileSrc() override { close(); }

  bool isOpen() const { return file_ != nullptr; }
  // The next chunk, valid until the next call; kXmlSrcNotOpen without a file,
  // kXmlSrcNoBreak for chunk-size bytes without a place to cut them,
  // kXmlSrcReadFailed when the file cannot be read.
  QNTxmlChunk next() override;
  void close();

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  int32_t chunkSize_;
};
