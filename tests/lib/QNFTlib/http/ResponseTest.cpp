// Response headers, the MIME and extension tables, path checks, and the bodies of the
// file, string and page responses as the connection drains them.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "support/UnitRoot.h"

namespace {

// What a connection would send: blocks of at most chunk bytes until nothing is left.
std::string drain(QNTtcpXmtDataBase& item, int32_t chunk = 1000) {
  std::string sent;
  int32_t count = 0;
  while (const uint8_t* bytes = item.data(count)) {
    const int32_t n = count < chunk ? count : chunk;
    sent.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    item.consume(n);
  }
  return sent;
}

// The same as a connection that sends what dataAfter offers right behind data()'s bytes
// in one send of at most chunk bytes.
std::string drainJoined(QNTtcpXmtDataBase& item, int32_t chunk) {
  std::string sent;
  int32_t count = 0;
  while (const uint8_t* bytes = item.data(count)) {
    std::string offer(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    int32_t more = 0;
    if (const uint8_t* after = item.dataAfter(more))
      offer.append(reinterpret_cast<const char*>(after), static_cast<size_t>(more));
    const size_t n = std::min(offer.size(), static_cast<size_t>(chunk));
    sent.append(offer, 0, n);
    item.consume(static_cast<int32_t>(n));
  }
  return sent;
}

class Plain : public QNThttpResponse {
 protected:
  const uint8_t* bodyNext(int32_t& count) override {
    count = 0;
    return nullptr;
  }
  void bodyConsume(int32_t) override {}
};

TEST(HttpResponse, HeaderLines) {
  Plain response;
  ASSERT_TRUE(response.setHeader(20, 1, 5, nullptr));
  EXPECT_EQ(drain(response),
            "HTTP/1.0 404 Not Found\r\nServer: QNhttpServer/1.0\r\nContent-Type: "
            "text/html\r\nContent-Length: 5\r\n\r\n");
  EXPECT_EQ(response.contentLength(), 5);
}

TEST(HttpResponse, AttachmentNames) {
  Plain response;
  ASSERT_TRUE(response.setHeader(2, 10, 3000000000LL, "logs 1.zip"));
  EXPECT_EQ(response.headerText(),
            "HTTP/1.0 200 OK\r\nServer: QNhttpServer/1.0\r\nContent-Type: application/zip\r\n"
            "Content-Disposition: attachment; filename=\"logs 1.zip\"\r\nContent-Length: "
            "3000000000\r\n\r\n");
  for (const char* name : {"a\r\nSet-Cookie: x=1", "a\nb", "quote\"d"}) {
    SCOPED_TRACE(name);
    Plain refused;
    EXPECT_FALSE(refused.setHeader(2, 10, 1, name));
    EXPECT_FALSE(refused.hasHeader());
  }
}

TEST(HttpResponse, RedirectAndAuthHeaders) {
  Plain redirect;
  redirect.setRedirect(11, "/index.html");
  EXPECT_EQ(redirect.headerText(),
            "HTTP/1.0 302 Found\r\nServer: QNhttpServer/1.0\r\nLocation: /index.html\r\n\r\n");
  Plain injected;
  injected.setRedirect(11, "/x\r\nSet-Cookie: a=b");
  EXPECT_FALSE(injected.hasHeader());
  Plain none;
  none.setRedirect(11, nullptr);
  EXPECT_FALSE(none.hasHeader());

  Plain auth;
  const int length = auth.setAuthHeader("", 0, 7);
  EXPECT_EQ(auth.headerText(),
            "HTTP/1.0 401 Authorization Required\r\nServer: QNhttpServer/1.0\r\n"
            "WWW-Authenticate: Basic realm=\"Secure area\"\r\nContent-Type: "
            "text/plain\r\nContent-Length: 7\r\n\r\n");
  EXPECT_EQ(length, static_cast<int>(auth.headerText().size()));
  Plain badRealm;
  EXPECT_EQ(badRealm.setAuthHeader("a\"b", 0, 0), 0);
}

// The MIME table's own "none" entry (what an unknown extension maps to) and indexes
// beyond either table write no line for themselves and never read outside a table.
TEST(HttpResponse, IndexesOutsideTheTablesWriteNoLineForThem) {
  constexpr char kStatusAndServer[] = "HTTP/1.0 200 OK\r\nServer: QNhttpServer/1.0\r\n";
  struct Case {
    int status;
    int mime;
    bool header;
    const char* typeLine;
  };
  const Case cases[] = {
      {2, QNThttpResponse::mimeIndexOfFile("data.bin"), true, ""},
      {2, 17, true, ""},
      {2, -1, true, ""},
      {2, 15, true, "Content-Type: multipart/form-data\r\n"},
      {40, 1, false, nullptr},
      {-1, 1, false, nullptr},
      {1000, 16, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.mime);
    Plain response;
    EXPECT_EQ(c.header, response.setHeader(c.status, c.mime, 5, nullptr));
    EXPECT_EQ(c.header, response.hasHeader());
    if (c.header) {
      EXPECT_EQ(response.headerText(),
                std::string(kStatusAndServer) + c.typeLine + "Content-Length: 5\r\n\r\n");
    }
  }
  Plain auth;
  auth.setAuthHeader("unit", 16, 3);
  EXPECT_EQ(auth.headerText(),
            "HTTP/1.0 401 Authorization Required\r\nServer: QNhttpServer/1.0\r\n"
            "WWW-Authenticate: Basic realm=\"unit\"\r\nContent-Length: 3\r\n\r\n");
  for (int status : {40, -1}) {
    Plain redirect;
    redirect.setRedirect(status, "/index.html");
    EXPECT_FALSE(redirect.hasHeader()) << status;
  }
  for (int index : {-1, 40}) EXPECT_EQ(QNThttpResponse::statusText(index), nullptr) << index;
  for (int index : {-1, 16, 17}) EXPECT_EQ(QNThttpResponse::mimeText(index), nullptr) << index;
}

TEST(HttpResponse, Tables) {
  EXPECT_STREQ(QNThttpResponse::statusText(0), "100 Continue");
  EXPECT_STREQ(QNThttpResponse::statusText(39), "505 HTTP Version not supported");
  EXPECT_STREQ(QNThttpResponse::mimeText(15), "multipart/form-data");
  EXPECT_EQ(QNThttpResponse::mimeIndex("image/png"), 6);
  EXPECT_EQ(QNThttpResponse::mimeIndex("IMAGE/PNG"), 16);
  EXPECT_EQ(QNThttpResponse::mimeIndex(nullptr), 16);
  struct Case {
    const char* name;
    int mime;
  };
  const Case cases[] = {
      {"archive.TAR.GZ", 11}, {"README", 16},  {"data.bin", 16}, {"dir.d/file", 16},
      {"/www/app.JS", 13},    {"page.htm", 1}, {"x.", 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QNThttpResponse::mimeIndexOfFile(c.name), c.mime);
  }
}

TEST(HttpResponse, UnsafePaths) {
  struct Case {
    const char* path;
    bool unsafe;
  };
  const Case cases[] = {
      {"images/a.png", false}, {"a..b/c", false}, {"..a", false},    {"a/...", false},
      {"../etc/passwd", true}, {"a/..", true},    {"..", true},      {"a/../b", true},
      {"a\\..\\b", true},      {"a\\../b", true}, {"a/..\\b", true}, {"..\\x", true},
      {"/etc/passwd", true},   {"\\share", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(QNThttpResponse::pathIsUnsafe(c.path), c.unsafe);
  }
  EXPECT_TRUE(QNThttpResponse::pathIsUnsafe(nullptr));
  EXPECT_TRUE(QNThttpResponse::pathIsUnsafe("a.txt\0.png", 10));
  EXPECT_FALSE(QNThttpResponse::pathIsUnsafe("a.txt", 5));
}

TEST(HttpResponse, FileBodyAndFailures) {
  qntest::UnitRoot root;
  std::string content;
  for (int i = 0; i < 100000; ++i) content += static_cast<char>(i * 7 + i / 251);
  root.writeFile("/tmp/web/big.png", content);
  QNThttpRfile file("/tmp/web/big.png", "picture.png");
  ASSERT_TRUE(file.hasHeader());
  const std::string sent = drain(file, 777);
  const std::string header =
      "HTTP/1.0 200 OK\r\nServer: QNhttpServer/1.0\r\nContent-Type: image/png\r\n"
      "Content-Disposition: attachment; filename=\"picture.png\"\r\nContent-Length: 100000\r\n\r\n";
  EXPECT_EQ(sent, header + content);

  for (const char* path : {"", "/tmp/web/missing", "/tmp/web"}) {
    SCOPED_TRACE(path);
    QNThttpRfile refused(path, nullptr);
    EXPECT_FALSE(refused.hasHeader());
  }
  EXPECT_EQ(QNThttpResponse::fileSize("/tmp/web"), -3);
  EXPECT_EQ(QNThttpResponse::fileSize("/tmp/web/missing"), -2);
  EXPECT_EQ(QNThttpResponse::fileSize(nullptr), -1);
}

// A connection sends the body from the file; the buffer serves only data() readers, and
// both ways go on from the same position.
TEST(HttpResponse, FileBodyOffersItsFileOnceTheHeaderIsOut) {
  qntest::UnitRoot root;
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 11 + i / 257);
  root.writeFile("/tmp/web/data.bin", content);
  QNThttpRfile file("/tmp/web/data.bin", nullptr);
  ASSERT_TRUE(file.hasHeader());
  int64_t offset = -1;
  int32_t count = -1;
  EXPECT_EQ(file.fileRange(offset, count), -1);
  const size_t headerSize = file.headerText().size();
  int32_t n = 0;
  ASSERT_NE(file.data(n), nullptr);
  EXPECT_EQ(static_cast<size_t>(n), headerSize);
  file.consume(n);
  ASSERT_GE(file.fileRange(offset, count), 0);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(count, QNThttpRfile::kDirectChunk);
  file.consume(5000);  // what a direct send took
  ASSERT_GE(file.fileRange(offset, count), 0);
  EXPECT_EQ(offset, 5000);
  const uint8_t* block = file.data(n);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(n, QNThttpRfile::kBufferSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 10), content.substr(5000, 10));
  file.consume(100);
  EXPECT_EQ(file.fileRange(offset, count), -1);  // the buffered rest goes first
  EXPECT_EQ(drain(file), content.substr(5100));
  file.consume(-1);
  EXPECT_EQ(file.fileRange(offset, count), -1);
  EXPECT_EQ(file.data(n), nullptr);
}

// A body in memory follows the header in the same offer, so header and body can leave in
// one send; whatever a send takes (inside the header, its last byte, into the body),
// the bytes stay those of the header and the body in order. A file body is not offered
// behind the header: it goes as file ranges.
TEST(HttpResponse, BodyInMemoryFollowsTheHeaderInOneOffer) {
  for (const size_t length : {size_t{0}, size_t{1}, size_t{5000}}) {
    std::string body(length, '\0');
    for (size_t i = 0; i < length; ++i) body[i] = static_cast<char>('a' + i % 23);
    QNThttpRstring probe;
    probe << body.c_str();
    probe.setHeader(0, 2);
    const size_t header = probe.headerText().size();
    for (const size_t chunk : {size_t{1}, header - 1, header, header + 1, header + length}) {
      SCOPED_TRACE("body " + std::to_string(length) + ", sends of " + std::to_string(chunk));
      QNThttpRstring text;
      text << body.c_str();
      text.setHeader(0, 2);
      EXPECT_EQ(drainJoined(text, static_cast<int32_t>(chunk)), text.headerText() + body);
      QNThttpRhtml page(16);
      page << body.c_str();
      page.finish(2);
      EXPECT_EQ(drainJoined(page, static_cast<int32_t>(chunk)), page.headerText() + body);
    }
  }
  QNThttpRstring whole;
  whole << "body";
  whole.setHeader(0, 2);
  int32_t count = 0;
  ASSERT_NE(whole.data(count), nullptr);
  const uint8_t* after = whole.dataAfter(count);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after), static_cast<size_t>(count)), "body");
  whole.consume(static_cast<int32_t>(whole.headerText().size()) + 4);
  EXPECT_EQ(whole.data(count), nullptr);
  EXPECT_EQ(whole.dataAfter(count), nullptr);
  EXPECT_EQ(count, 0);

  qntest::UnitRoot root;
  root.writeFile("/tmp/web/file.txt", "from the file");
  QNThttpRfile file("/tmp/web/file.txt", nullptr);
  ASSERT_NE(file.data(count), nullptr);
  EXPECT_EQ(file.dataAfter(count), nullptr);
  EXPECT_EQ(count, 0);
  file.consume(static_cast<int32_t>(file.headerText().size()));
  int64_t offset = -1;
  EXPECT_GE(file.fileRange(offset, count), 0);
  EXPECT_EQ(offset, 0);
}

TEST(HttpResponse, FileRemovedAfterSend) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/once.txt", "x");
  {
    QNThttpRfile file("/tmp/once.txt", nullptr);
    file.setRemoveAfterSend(true);
    EXPECT_EQ(drain(file).substr(file.headerText().size()), "x");
  }
  EXPECT_EQ(QNThttpResponse::fileSize("/tmp/once.txt"), -2);
}

TEST(HttpResponse, StringFrozenAtTheHeader) {
  QNThttpRstring response;
  response << "value=" << 42;
  response.setHeader(0, 2);
  response << " lost";
  EXPECT_FALSE(response.clearText());
  EXPECT_EQ(drain(response, 3),
            "HTTP/1.0 200 OK\r\nServer: QNhttpServer/1.0\r\nContent-Type: "
            "text/plain\r\nContent-Length: 8\r\n\r\n"
            "value=42");
}

TEST(HttpResponse, PageCannotChangeAfterFinish) {
  QNThttpRhtml response(100);
  response.beginPageBody(QNThtmlGen::doctype(), "T", nullptr);
  response << "hello";
  response.finish(2);
  const std::string page = response.page();
  response.open("div");
  response << "late";
  response.clear();
  response.open("p");
  const std::string sent = drain(response);
  EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), page);
  EXPECT_NE(page.find("hello</body></html>"), std::string::npos);
  EXPECT_NE(sent.find("Content-Length: " + std::to_string(page.size()) + "\r\n"),
            std::string::npos);
}

TEST(HttpResponse, AuthAndErrorPages) {
  QNThttpRhtml auth(0);
  ASSERT_TRUE(auth.authPage(""));
  EXPECT_EQ(auth.headerText().rfind("HTTP/1.0 401 Authorization Required\r\n", 0), 0u);
  EXPECT_NE(auth.headerText().find("realm=\"Secure area\""), std::string::npos);
  EXPECT_NE(auth.page().find("<title>401 Authorization Required</title>"), std::string::npos);

  QNThttpRhtml error(10);
  ASSERT_TRUE(error.errorPage(20, "No such page"));
  EXPECT_NE(error.headerText().find("404 Not Found"), std::string::npos);
  EXPECT_NE(error.page().find("No such page"), std::string::npos);

  QNThttpRhtml noMessage(10);
  EXPECT_FALSE(noMessage.errorPage(34, nullptr));
  EXPECT_FALSE(QNThttpRhtml(10).authPage(nullptr));
}

}  // namespace
