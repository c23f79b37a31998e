// One HTTP response as an item of the TCP transmit queue: the header text first, then
// the body of the derived kind (file, printed text, generated page), block by block as
// the socket takes it. Also the tables of status texts, MIME types and file extensions
// and the builders of the header texts. Not a parser of responses.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/net/QNTtcpXmtDataBase.h"

class QNThttpResponse : public QNTtcpXmtDataBase {
 public:
  static constexpr int kStatusCount = 40;
  static constexpr int kMimeCount = 16;
  static constexpr int kStatusOk = 2;
  static constexpr int kStatusNotFound = 20;
  static constexpr int kMimeOctetStream = 8;
  static constexpr int kMimeHtml = 1;
  static constexpr int kMimeUnknown = 16;

  QNThttpResponse() = default;

  const uint8_t* data(int32_t& count) override;
  void consume(int32_t n) override;
  // While the header goes out, the first bytes of a body that is not offered as a file
  // range follow it in the same send.
  const uint8_t* dataAfter(int32_t& count) override;
  // Once the header is out, the body's file range when it has one.
  int fileRange(int64_t& offset, int32_t& count) override;

  // Null for an index outside the table; mimeText also for kMimeUnknown.
  static const char* statusText(int index);
  static const char* mimeText(int index);
  static int mimeIndex(const char* text);
  static int mimeIndexOfFile(const char* fileName);
  // -1 null or empty path, -2 cannot be examined, -3 not a regular file, else the size.
  static int64_t fileSize(const char* path);
  // True for a null path, one holding a NUL, an absolute one and any ".." component
  // between '/' or '\' separators: paths taken from a URL must stay below their root.
  static bool pathIsUnsafe(const char* path);
  static bool pathIsUnsafe(const char* path, size_t length);

  // False, with no header, for a status index outside the table or an attachment name
  // holding CR, LF or '"'. A MIME index outside the table writes no Content-Type line.
  bool setHeader(int statusIndex, int mimeIndex, int64_t length, const char* attachmentName);
  // The header's length; "Secure area" stands for a null or empty realm; 0, with no
  // header, for a realm holding CR, LF or '"'.
  int setAuthHeader(const char* realm, int mimeIndex, int64_t length);
  // A null location, one holding CR or LF, or a status index outside the table leaves
  // the response unchanged.
  void setRedirect(int statusIndex, const char* location);
  // The file's size, or fileSize's error (then no header).
  int64_t setFileHeader(const char* path, const char* attachmentName);

  bool hasHeader() const { return !header_.empty(); }
  const std::string& headerText() const { return header_; }
  int64_t contentLength() const { return contentLength_; }

 protected:
  // The body's next bytes (their number in count), null when none are left.
  virtual const uint8_t* bodyNext(int32_t& count) = 0;
  virtual void bodyConsume(int32_t n) = 0;
  // A body kept in a file may offer its next bytes as a range of it (see
  // QNTtcpXmtDataBase::fileRange); -1, the default, offers them through bodyNext.
  virtual int bodyFileRange(int64_t& offset, int32_t& count) {
    offset = 0;
    count = 0;
    return -1;
  }
  void setHeaderText(std::string text);

 private:
  std::string header_;
  size_t headerSent_ = 0;
  int64_t contentLength_ = 0;
  bool dropped_ = false;
};
