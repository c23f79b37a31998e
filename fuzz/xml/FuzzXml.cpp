// An imported configuration file is outside input: the XML reader, its sources and
// sinks, the attribute splitter, the date and time reader and the base64 line decoder
// must take any bytes without reading or writing out of bounds and without hanging.
// The same bytes are read from memory in one chunk, in small chunks cut wherever a
// source may cut, and from a file; the three readings must agree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/xml/QNFdecodeBase64Lines.h"
#include "QNFTlib/xml/QNTxmlAttrs.h"
#include "QNFTlib/xml/QNTxmlDateTime.h"
#include "QNFTlib/xml/QNTxmlDtaBuf.h"
#include "QNFTlib/xml/QNTxmlDtaStr.h"
#include "QNFTlib/xml/QNTxmlFileSrc.h"
#include "QNFTlib/xml/QNTxmlParser.h"
#include "QNFTlib/xml/QNTxmlTextSrc.h"
#include "platform/board/Board.h"

namespace {

constexpr int kMaxTokens = 100000;

struct Folder {
  Folder() {
    char path[] = "/tmp/fuzz-xml-XXXXXX";
    root = mkdtemp(path);
    platform::setUnitRoot(root);
    std::filesystem::create_directories(root + "/tmp");
  }
  ~Folder() { std::filesystem::remove_all(root); }
  std::string root;
};

class PiecesSrc : public QNTxmlSource {
 public:
  explicit PiecesSrc(const std::string& text) : text_(text) {}
  QNTxmlChunk next() override {
    if (at_ >= text_.size()) return {};
    size_t end = at_;
    while (end < text_.size() && !endsChunk(text_[end])) ++end;
    if (end < text_.size()) ++end;
    chunk_ = text_.substr(at_, end - at_);
    at_ = end;
    return {chunk_.data(), static_cast<int32_t>(chunk_.size())};
  }

 private:
  std::string text_;
  std::string chunk_;
  size_t at_ = 0;
};

// The tokens, sink texts and the final code of one reading, as one text.
std::string read(QNTxmlSource& source) {
  QNTxmlParser parser(&source);
  QNTxmlDtaBuf sink;
  QNTxmlDtaStr text;
  std::string trace;
  try {
    for (int i = 0; i < kMaxTokens; ++i) {
      const int type = parser.nextToken(&sink);
      QNTbyteArray& bytes = sink.text();
      trace += std::to_string(type) + parser.token() + "|";
      trace.append(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<size_t>(bytes.length()));
      text.clear();
      text.add(sink.chars(), bytes.length());
      QNFxmlTextOrEmpty(text);
      if (type == QNTxmlParser::kAttrsEnd || type == QNTxmlParser::kAttrsEmptyEnd) {
        QNTxmlAttrs attrs;
        attrs.parseInPlace(sink.chars());
        for (int a = 0; a <= attrs.count(); ++a) {
          QNTxmlDateTime dt;
          if (dt.parse(attrs.value(a)) == 1) dt.text();
        }
      } else if (type == QNTxmlParser::kEndTag) {
        QNTbyteArray decoded;
        QNFdecodeBase64Lines(sink.chars(), decoded);
      }
      if (type == QNTxmlParser::kEnd) break;
    }
  } catch (const QNTxmlParser::Err& e) {
    trace += "error " + std::to_string(e.code) + " line " + std::to_string(e.line);
  }
  return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));

  QNTxmlTextSrc whole(text.c_str());
  const std::string once = read(whole);
  PiecesSrc pieces(text);
  const std::string inPieces = read(pieces);
  // A text that does not end where a chunk may end fails as a whole at once, and in
  // pieces only at its last piece: only texts that end well read alike.
  const bool endsWell = text.empty() || QNTxmlSource::endsChunk(text.back());
  if (endsWell && inPieces != once) abort();

  const std::string path = "/tmp/in.xml";
  FILE* f = std::fopen(platform::unitPath(path).c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  QNTxmlFileSrc file(path.c_str(), 1000);
  const std::string fromFile = read(file);
  // A file can end where a text in memory could not be cut into chunks of 1000.
  if (endsWell && fromFile != once && fromFile.find("error -4197") == std::string::npos) abort();
  return 0;
}
