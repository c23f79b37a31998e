// The updater's build of the parser (QNThttpLimits::updater()): its limits, its one-part
// multipart bodies, its form bodies kept by the request, its error codes, and its file
// types. Every case is fed whole and in small blocks.
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestServer.h"
#include "QNFTlib/http/QNFbase64decode.h"
#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "support/UnitRoot.h"

namespace {

using httptest::TestServer;
namespace E = QNNhttpUpdaterError;

// Only the limits differ from TestServer. The constructor sets them, so they hold before feed()
// builds a request on the server.
class UpdaterServer : public TestServer {
 public:
  UpdaterServer() { setLimits(QNThttpLimits::updater()); }
};

// Holds copies, not pointers: the request and the server are gone when feed() returns, and the
// checks run after that.
struct Fed {
  int result = 0;
  std::string data;  // what the one part's target received
  int targetsAsked = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string formBody;
  int arguments = 0;
};

// Feeds text in blocks of block bytes (0: whole) until the request ends or fails.
Fed feed(const std::string& text, size_t block) {
  // The server is declared first so that it outlives the request, which was given its address. A
  // new pair for each call also means that the parts start out empty.
  UpdaterServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  Fed fed;
  if (block == 0) block = text.size();
  for (size_t at = 0; at < text.size(); at += block) {
    const size_t n = std::min(block, text.size() - at);
    fed.result = request.appendData(text.data() + at, static_cast<int>(n));
    // Feeding goes on only while the parser wants more; completion and errors both end it. In
    // blocks of one byte, bytes behind a finished request are therefore never passed in, while the
    // whole text hands them over in one call, and both must give the same result.
    if (fed.result != QNThttpRequest::kReadingHeader &&
        fed.result != QNThttpRequest::kReceivingBody)
      break;
  }
  fed.targetsAsked = static_cast<int>(server.parts.size());
  for (const httptest::Part& part : server.parts) {
    // The cast is unchecked. It relies on UpdaterServer leaving the choice of targets to
    // TestServer; another kind of target would make these reads undefined.
    auto* memory = static_cast<QNThttpPostMem*>(part.target);
    fed.data.append(memory->data(), static_cast<size_t>(memory->length()));
  }
  const char* value = nullptr;
  // header() returns null behind the last kept header, which ends the loop. The value pushed is
  // the one the condition's call has just stored; the second call only fetches the name.
  for (int i = 0; request.header(i, &value) != nullptr; ++i)
    fed.headers.emplace_back(request.header(i, nullptr), value);
  if (request.formBody() != nullptr)
    fed.formBody.assign(request.formBody()->data(),
                        static_cast<size_t>(request.formBody()->length()));
  fed.arguments = request.argumentCount();
  return fed;
}

// Numbered names let a case tell which lines were kept: fields(2) gives X-F0 and X-F1. The caller
// must append the CR LF that ends the header.
std::string fields(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "X-F" + std::to_string(i) + ": v\r\n";
  return text;
}

// The length is text and is not checked against body, so that cases can declare too little, too
// much or a number beyond 64 bits. type is a whole header line and carries its own CR LF.
std::string form(const std::string& length, const std::string& body,
                 const std::string& type = "Content-Type: application/x-www-form-urlencoded\r\n") {
  return "POST /f HTTP/1.0\r\n" + type + "Content-Length: " + length + "\r\n\r\n" + body;
}

// A negative length stands for the body's real size. One case declares 4294967306, which is 2^32 +
// 10 and would pass for 10 if it were cut to 32 bits.
std::string multipart(const std::string& body, int64_t length = -1) {
  return "POST /u HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=Bnd\r\n"
         "Content-Length: " +
         std::to_string(length >= 0 ? length : static_cast<int64_t>(body.size())) + "\r\n\r\n" +
         body;
}

// Ends with the blank line of the part header, so whatever a case appends is part data from its
// first byte on.
const std::string kPartHead =
    "--Bnd\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.bin\"\r\n\r\n";

struct Case {
  const char* name;
  std::string text;
  int result;
  std::function<void(const Fed&)> check;
};

std::vector<Case> cases() {
  // As long as the form body that is refused with kBufferFull: part data goes on to its target and
  // may exceed the buffer, while headers and form bodies must fit.
  const std::string big(60000, 'd');
  return {
      {"19 header lines", "GET / HTTP/1.0\r\n" + fields(19) + "\r\n",
       QNThttpRequest::kCompleteNoBody, [](const Fed& f) { EXPECT_EQ(f.headers.size(), 19u); }},
      {"25 header lines, 19 kept", "GET / HTTP/1.0\r\n" + fields(25) + "\r\n",
       QNThttpRequest::kCompleteNoBody,
       [](const Fed& f) {
         ASSERT_EQ(f.headers.size(), 19u);
         // The first 19 lines, X-F0 to X-F18, are kept and the other six are dropped without an
         // error.
         EXPECT_EQ(f.headers.back().first, "X-F18");
       }},
      {"header name in other letter case",
       "POST /f HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "content-length: 3\r\n\r\na=b",
       E::kBadContentLength, nullptr},
      {"header beyond 50000 bytes", "GET / HTTP/1.0\r\nX: " + std::string(50000, 'h') + "\r\n\r\n",
       E::kBufferFull, nullptr},
      {"form body beyond the buffer", form("60000", std::string(60000, 'a')), E::kBufferFull,
       nullptr},
      {"part header beyond the buffer",
       multipart("--Bnd\r\nX: " + std::string(50000, 'p') + "\r\n\r\ndata\r\n--Bnd--\r\n"),
       E::kBufferFull, nullptr},
      {"part data beyond the buffer", multipart(kPartHead + big + "\r\n--Bnd--\r\n"),
       QNThttpRequest::kCompleteWithBody,
       [big](const Fed& f) {
         // big is captured by value because this runs after cases() has returned and its local
         // string is gone.
         EXPECT_EQ(f.data, big);
         EXPECT_EQ(f.targetsAsked, 1);
       }},
      {"form length 0", form("0", ""), E::kBadContentLength, nullptr},
      {"form length 10", form("10", "a=1&b=2345"), QNThttpRequest::kCompleteWithBody,
       [](const Fed& f) {
         EXPECT_EQ(f.formBody, "a=1&b=2345");
         EXPECT_EQ(f.targetsAsked, 0);
       }},
      {"form with bytes behind its length", form("2", "a=b"), QNThttpRequest::kCompleteWithBody,
       [](const Fed& f) { EXPECT_EQ(f.formBody, "a="); }},
      {"form length 102401", form("102401", "a=1"), E::kBadContentLength, nullptr},
      {"length beyond 32 bits", multipart(kPartHead + "x\r\n--Bnd--\r\n", 4294967306LL),
       E::kBadContentLength, nullptr},
      {"length beyond 64 bits", form("99999999999999999999", "a=1"), E::kBadContentLength, nullptr},
      {"no Content-Type", form("3", "a=1", ""), E::kBadContentType, nullptr},
      {"text/plain", form("3", "a=1", "Content-Type: text/plain\r\n"), E::kBadContentType, nullptr},
      {"bytes after the closing delimiter", multipart(kPartHead + "data\r\n--Bnd--\r\nextra"),
       E::kDelimiterMismatch, nullptr},
      {"two parts taken as one",
       multipart(kPartHead + "one\r\n--Bnd\r\nContent-Disposition: form-data; name=\"g\"\r\n\r\n" +
                 "two\r\n--Bnd--\r\n"),
       QNThttpRequest::kCompleteWithBody,
       [](const Fed& f) {
         // The data runs up to the closing delimiter at the end of the body, so the inner
         // delimiter and the second part header arrive as plain bytes. The next case leaves 7
         // bytes behind the part header, fewer than the 11 of a closing delimiter with its two CR
         // LF, and is refused before a target is asked for.
         EXPECT_EQ(f.data, "one\r\n--Bnd\r\nContent-Disposition: form-data; name=\"g\"\r\n\r\ntwo");
       }},
      {"negative data length", multipart(kPartHead + "\r\n--Bnd"), E::kBadContentLength,
       [](const Fed& f) { EXPECT_EQ(f.targetsAsked, 0); }},
      {"empty delimiter line", multipart("\r\nX: y\r\n\r\ndata\r\n--Bnd--\r\n"), E::kEmptyDelimiter,
       nullptr},
      {"end marker instead of a part", multipart("--\r\n\r\n"), E::kNoDelimiter, nullptr},
      {"100 query arguments",
       [] {
         std::string q;
         for (int i = 0; i < 100; ++i) q += (i ? "&a" : "a") + std::to_string(i) + "=" + "v";
         return "GET /?" + q + " HTTP/1.0\r\n\r\n";
       }(),
       QNThttpRequest::kCompleteNoBody, [](const Fed& f) { EXPECT_EQ(f.arguments, 100); }},
      {"101 query arguments",
       [] {
         std::string q;
         for (int i = 0; i < 101; ++i) q += (i ? "&a" : "a") + std::to_string(i) + "=" + "v";
         return "GET /?" + q + " HTTP/1.0\r\n\r\n";
       }(),
       E::kTooManyArguments, nullptr},
      {"argument without =", "GET /?a=1&b HTTP/1.0\r\n\r\n", E::kArgumentWithoutValue, nullptr},
      {"method PUT", "PUT / HTTP/1.0\r\n\r\n", E::kBadMethod, nullptr},
      {"request line without protocol", "GET /\r\n\r\n", E::kMalformed, nullptr},
      {"GET with bytes behind its header", "GET / HTTP/1.0\r\n\r\nrest",
       QNThttpRequest::kCompleteNoBody, nullptr},
  };
}

TEST(HttpUpdaterBuild, ParserTable) {
  for (const Case& c : cases()) {
    // Blocks of 1 cut inside every line end and delimiter; 4096 splits the 60000-byte bodies but
    // leaves the short texts whole.
    for (size_t block : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
      const Fed fed = feed(c.text, block);
      EXPECT_EQ(fed.result, c.result);
      // A null check means that the result code says enough. After a wrong result the other fields
      // would only add follow-up failures.
      if (c.check && fed.result == c.result) c.check(fed);
    }
  }
}

TEST(HttpUpdaterBuild, WebBuildKeepsItsOwnRules) {
  TestServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  const std::string text = "GET / HTTP/1.0\r\n" + fields(25) + "\r\n";
  EXPECT_EQ(request.appendData(text.data(), static_cast<int>(text.size())),
            QNThttpRequest::kCompleteNoBody);
  EXPECT_EQ(request.headerCount(), 25);
  QNThttpRequest big(&server, QNTsockAddr());
  // No line end follows, so the refusal comes from the length alone, before the header is
  // complete.
  const std::string header = "GET / HTTP/1.0\r\nX: " + std::string(6000, 'h');
  EXPECT_EQ(big.appendData(header.data(), static_cast<int>(header.size())),
            QNNhttpError::kHeaderTooLong);
}

TEST(HttpUpdaterBuild, Base64Decode) {
  struct Row {
    const char* text;
    int result;
    std::string bytes;
  };
  // The result is the count of decoded bytes. In the third row - and . both stand for 62 and _ for
  // 63: 62, 62, 63, 0 packs to fb ef c0. An unfinished group of four is dropped, so YWJjZA yields
  // just abc, and a character outside the alphabet gives -2.
  for (const Row& row : std::vector<Row>{{"YWJj", 3, "abc"},
                                         {"YWI=", 2, "ab"},
                                         {"-._A", 3, std::string("\xfb\xef\xc0", 3)},
                                         {"+/+A", 3, std::string("\xfb\xff\x80", 3)},
                                         {"YWJjZA", 3, "abc"},
                                         {"YW*j", -2, ""}}) {
    SCOPED_TRACE(row.text);
    char out[16] = {};
    EXPECT_EQ(QNFbase64decode(row.text, out), row.result);
    if (row.result > 0) {
      EXPECT_EQ(std::string(out, static_cast<size_t>(row.result)), row.bytes);
    }
  }
  char out[4];
  EXPECT_EQ(QNFbase64decode(nullptr, out), -1);
  EXPECT_EQ(QNFbase64decode("YWJj", nullptr), -1);
}

std::string contentType(const QNThttpResponse& response) {
  const std::string& header = response.headerText();
  const size_t at = header.find("Content-Type: ");
  if (at == std::string::npos) return "";
  return header.substr(at + 14, header.find("\r\n", at) - at - 14);
}

TEST(HttpUpdaterBuild, FileResponseTypes) {
  qntest::UnitRoot root;
  struct Row {
    const char* extension;
    const char* type;
  };
  // The extension is matched in either letter case, as HTML shows. In this build css, xml and js
  // get the same fallback type as an unknown extension.
  for (const Row& row : std::vector<Row>{{"txt", "text/plain"},
                                         {"int", "text/plain"},
                                         {"htm", "text/html"},
                                         {"HTML", "text/html"},
                                         {"jpg", "image/jpeg"},
                                         {"jpeg", "image/jpeg"},
                                         {"gif", "image/gif"},
                                         {"png", "image/png"},
                                         {"mp3", "audio/mp3"},
                                         {"exe", "application/octet-stream"},
                                         {"pdf", "application/pdf"},
                                         {"zip", "application/zip"},
                                         {"gzip", "application/gzip"},
                                         {"gz", "application/gzip"},
                                         {"css", "application/octet-stream"},
                                         {"xml", "application/octet-stream"},
                                         {"js", "application/octet-stream"},
                                         {"unknown", "application/octet-stream"}}) {
    SCOPED_TRACE(row.extension);
    const std::string path = std::string("/tmp/f.") + row.extension;
    root.writeFile(path, "x");
    QNThttpRfile response(path.c_str(), nullptr, QNThttpLimits::updater());
    ASSERT_TRUE(response.hasHeader());
    EXPECT_EQ(contentType(response), row.type);
  }
  root.writeFile("/tmp/dir/inside", "x");
  EXPECT_FALSE(QNThttpRfile("/tmp/dir", nullptr, QNThttpLimits::updater()).hasHeader());
  // A sparse file of 2 GiB: refused by this build, sent by the web build.
  const std::string sparse = root.real("/tmp/big.bin");
  const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate sets the size without writing data. off_t{1} is needed because 1 << 31 does not fit
  // a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
  ::close(fd);
  EXPECT_FALSE(QNThttpRfile("/tmp/big.bin", nullptr, QNThttpLimits::updater()).hasHeader());
  EXPECT_TRUE(QNThttpRfile("/tmp/big.bin", nullptr).hasHeader());
  // One byte less, 2147483647, is the largest signed 32-bit value and is accepted again.
  ASSERT_EQ(::truncate(sparse.c_str(), (off_t{1} << 31) - 1), 0);
  EXPECT_TRUE(QNThttpRfile("/tmp/big.bin", nullptr, QNThttpLimits::updater()).hasHeader());
}

}  // namespace
