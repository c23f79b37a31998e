// A pull reader for simple XML: the caller asks for one token after the other (start
// tag, end tag, end of an attribute list, processing instruction) and receives,
// through an optional sink, the text that stood before each token. It checks the
// nesting of elements, counts lines for its error reports and throws Err when the
// input breaks its rules; users catch it as a format error of their input. It reads
// elements, attributes and processing instructions only: entities and character
// references are passed on as they stand, comments, CDATA sections and declarations
// ("<!") are refused. Not a validating or namespace-aware parser.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/xml/QNTxmlData.h"
#include "QNFTlib/xml/QNTxmlSource.h"

class QNTxmlParser {
 public:
  struct Err {
    uint32_t zero = 0;
    uint32_t line = 0;  // the line being read
    int32_t code = 0;   // QNTxmlErrors.h; a source's own error code is negative
  };

  // Token types of nextToken.
  enum : int {
    kEnd = 0,            // ""
    kStart = 1,          // "<name>"
    kStartAttrs = 2,     // "<name " (with its delimiter): the attribute list follows
    kEmpty = 3,          // "<name/>"
    kEndTag = 4,         // "</name>"
    kAttrsEnd = 5,       // ">"
    kAttrsEmptyEnd = 6,  // "/>"
    kPiStart = 7,        // "<?name" and its delimiter
    kPiEnd = 8,          // "?>"
  };
  // Reading states.
  enum : int { kInText = 0, kInAttributes = 1, kInInstruction = 2 };

  static constexpr int kInitialTokenCapacity = 100;

  explicit QNTxmlParser(QNTxmlSource* source = nullptr);
  QNTxmlParser(const QNTxmlParser&) = delete;
  QNTxmlParser& operator=(const QNTxmlParser&) = delete;

  // Binds another source (not owned) and starts again at line 1; the token buffer
  // stays.
  void reset(QNTxmlSource* source);
  // A new empty token buffer for tokens of n characters (it still grows as needed).
  void setTokenCapacity(int n);

  // The next token's type; its text in token(). With a sink, the text before the
  // token (the attribute list before ">" or "/>") ends up in it, finished.
  int nextToken(QNTxmlData* sink);
  // Reads tokens until one equals an entry of the null-terminated list: its index.
  int findToken(const char* const* list);
  // Reads tokens until one equals token: 0.
  int skipTo(const char* token);
  // Reads one token, which must be in the list: its index (else Err 491).
  int expectOneOf(QNTxmlData* sink, const char* const* list);
  // Reads one token, which must equal token: 0 (else Err 502).
  int expect(QNTxmlData* sink, const char* token);
  // The search operations above throw at the end of the input, or return -1 when
  // quiet is set.
  bool quiet = false;

  const char* token() const { return token_.get(); }
  int tokenLength() const { return tokenLength_; }
  uint32_t line() const { return line_; }
  int state() const { return state_; }
  int depth() const { return depth_; }

 private:
  [[noreturn]] void fail(int code) const;
  int endOfInput(int code) const;
  bool nextChunk();
  int readText(QNTxmlData* sink);
  int readTag(QNTxmlData* sink);
  int readList(QNTxmlData* sink);
  void setToken(const char* text, int64_t length);
  int finish(QNTxmlData* sink, int type);

  QNTxmlSource* source_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  std::unique_ptr<char[]> token_;
  int32_t capacity_ = 0;
  int32_t tokenLength_ = 0;
  uint32_t line_ = 1;
  int32_t state_ = kInText;
  int32_t depth_ = 0;
  // The character read last before pos_, for the "/" or "?" before a ">" that opens
  // a chunk.
  char previous_ = 0;
};
