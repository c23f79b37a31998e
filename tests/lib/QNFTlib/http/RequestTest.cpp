// The request parser: every example whole and split at every byte, the query and
// header rules, credentials, and the codes of malformed requests.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestServer.h"
#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpValueParams.h"

namespace {

using httptest::TestServer;

// Feeds text in two blocks cut at split (the whole text when split is 0 or the end);
// the result of the last call.
int feed(QNThttpRequest& request, const std::string& text, size_t split) {
  if (split == 0 || split >= text.size())
    return request.appendData(text.data(), static_cast<int>(text.size()));
  const int first = request.appendData(text.data(), static_cast<int>(split));
  if (first < 0 || first == QNThttpRequest::kFailed) return first;
  return request.appendData(text.data() + split, static_cast<int>(text.size() - split));
}

std::string field(const char* text) { return text != nullptr ? text : "<null>"; }

struct Example {
  const char* name;
  std::string text;
  int result;
  std::function<void(QNThttpRequest&, TestServer&)> check;
};

std::string manyFields(int count) {
  std::string fields;
  for (int i = 0; i < count; ++i)
    fields += "X-Filler-" + std::to_string(i) + ": " + std::to_string(i) + "\r\n";
  return fields;
}

std::string post(const std::string& contentType, const std::string& body,
                 const std::string& fields = "") {
  return "POST /up HTTP/1.0\r\n" + fields + "Content-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<Example> examples() {
  return {
      {"get with query", "GET /a?x=1&y=2 HTTP/1.0\r\nHost: unit\r\n\r\n", 1,
       [](QNThttpRequest& r, TestServer&) {
         EXPECT_EQ(r.method(), QNThttpRequest::kMethodGet);
         EXPECT_EQ(field(r.url()), "/a");
         EXPECT_EQ(field(r.protocol()), "HTTP/1.0");
         ASSERT_EQ(r.argumentCount(), 2);
         EXPECT_EQ(field(r.argument(0).name), "x");
         EXPECT_EQ(field(r.argument(0).value), "1");
         EXPECT_EQ(field(r.argValue("y")), "2");
         EXPECT_EQ(field(r.headerValue("Host")), "unit");
         EXPECT_EQ(r.headerValue("host"), nullptr);
       }},
      {"empty query", "GET /a? HTTP/1.0\r\n\r\n", 1,
       [](QNThttpRequest& r, TestServer&) {
         EXPECT_EQ(field(r.url()), "/a");
         EXPECT_EQ(r.argumentCount(), 0);
       }},
      {"semicolon in last argument", "GET /a?x=1;y=2 HTTP/1.0\r\n\r\n", 1,
       [](QNThttpRequest& r, TestServer&) {
         EXPECT_EQ(field(r.argValue("x")), "1");
         EXPECT_EQ(field(r.argValue("y")), "2");
       }},
      {"semicolon before ampersand", "GET /a?x=1;y=2&z=%41 HTTP/1.0\r\n\r\n", 1,
       [](QNThttpRequest& r, TestServer&) {
         EXPECT_EQ(field(r.argValue("x")), "1;y=2");
         EXPECT_EQ(field(r.argValue("z")), "%41");
         EXPECT_EQ(r.argValue("y"), nullptr);
       }},
      {"get with charset content type",
       "GET / HTTP/1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", 1,
       [](QNThttpRequest& r, TestServer&) { EXPECT_EQ(r.contentType(), 1); }},
      {"fields behind the nineteenth are kept",
       "POST /f HTTP/1.0\r\n" + manyFields(25) +
           "Authorization: Basic dXNlcjpwYXNz\r\nCookie: s=1\r\n"
           "Content-Type: text/xml\r\nContent-Length: 4\r\n\r\nabcd",
       3,
       [](QNThttpRequest& r, TestServer& s) {
         EXPECT_EQ(r.headerCount(), 29);
         EXPECT_EQ(field(r.headerValue("Cookie")), "s=1");
         EXPECT_EQ(r.contentLength(), 4);
         ASSERT_TRUE(r.parseAuthorization());
         EXPECT_EQ(field(r.user()), "user");
         EXPECT_EQ(field(r.password()), "pass");
         ASSERT_EQ(s.parts.size(), 1u);
         EXPECT_EQ(httptest::memoryContent(s.parts[0]), "abcd");
       }},
      {"single body",
       "POST /x HTTP/1.0\r\nContent-Type: text/xml\r\nContent-Length: 10\r\n\r\n0123456789", 3,
       [](QNThttpRequest& r, TestServer& s) {
         EXPECT_EQ(r.state(), QNThttpRequest::kCompleteWithBody);
         ASSERT_EQ(s.parts.size(), 1u);
         EXPECT_EQ(httptest::memoryContent(s.parts[0]), "0123456789");
         EXPECT_TRUE(r.hasPostTarget(s.parts[0].target));
       }},
      {"empty body completes at once",
       "POST /x HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
       "0\r\n\r\n",
       3,
       [](QNThttpRequest&, TestServer& s) {
         ASSERT_EQ(s.parts.size(), 1u);
         EXPECT_TRUE(s.parts[0].target->isDone());
         EXPECT_EQ(httptest::memoryContent(s.parts[0]), "");
       }},
      {"multipart with a part that begins like the end marker",
       post("multipart/form-data; boundary=XyZ",
            "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n--\r\nkept\r\n--XyZ\r\n"
            "Content-Disposition: form-data; name=\"f\"; filename=\"b.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n\r\n--Xy\r\n--XyZ--\r\n"),
       3,
       [](QNThttpRequest& r, TestServer& s) {
         EXPECT_EQ(field(r.boundary()), "\r\n--XyZ");
         ASSERT_EQ(s.parts.size(), 2u);
         EXPECT_EQ(s.parts[0].disposition, "form-data; name=\"a\"");
         EXPECT_EQ(s.parts[0].contentType, "");
         EXPECT_EQ(httptest::memoryContent(s.parts[0]), "--\r\nkept");
         EXPECT_EQ(s.parts[1].contentType, "application/octet-stream");
         EXPECT_EQ(httptest::memoryContent(s.parts[1]), "\r\n--Xy");
         QNThttpValueParams params;
         params.parse(s.parts[1].disposition.c_str());
         EXPECT_EQ(field(params.param("filename")), "b.bin");
       }},
      {"header field without colon", "GET / HTTP/1.0\r\nBroken\r\nHost: x\r\n\r\n",
       QNNhttpError::kMalformed, nullptr},
      {"header starting with the end marker", "--\r\nGET / HTTP/1.0\r\n\r\n",
       QNNhttpError::kMalformed, nullptr},
      {"no space in request line", "GET\r\n\r\n", QNNhttpError::kMalformed, nullptr},
      {"argument without value", "GET /a?x HTTP/1.0\r\n\r\n", QNNhttpError::kArgumentWithoutValue,
       nullptr},
      {"other method", "PUT / HTTP/1.0\r\n\r\n", QNNhttpError::kBadMethod, nullptr},
      {"post without content length", "POST / HTTP/1.0\r\nContent-Type: text/xml\r\n\r\n",
       QNNhttpError::kBadContent, nullptr},
      {"content length in other case",
       "POST / HTTP/1.0\r\nContent-Type: text/xml\r\ncontent-length: 1\r\n\r\n",
       QNNhttpError::kBadContent, nullptr},
      {"negative content length",
       "POST / HTTP/1.0\r\nContent-Type: text/xml\r\nContent-Length: -1\r\n\r\n",
       QNNhttpError::kBadContent, nullptr},
      {"unknown content type", "GET / HTTP/1.0\r\nContent-Type: text/rtf\r\n\r\n",
       QNNhttpError::kBadContent, nullptr},
      {"post without content type", "POST / HTTP/1.0\r\nContent-Length: 1\r\n\r\nx",
       QNNhttpError::kBadContent, nullptr},
  };
}

TEST(HttpRequest, EveryExampleWholeAndSplitAtEveryByte) {
  for (const Example& example : examples()) {
    for (size_t split = 0; split < example.text.size(); ++split) {
      SCOPED_TRACE(std::string(example.name) + " split at " + std::to_string(split));
      TestServer server;
      QNThttpRequest request(&server, QNTsockAddr::loopbackIPv4(1000));
      ASSERT_EQ(feed(request, example.text, split), example.result);
      if (example.check) example.check(request, server);
    }
  }
}

TEST(HttpRequest, LongHeaders) {
  const std::string start = "GET / HTTP/1.0\r\nX: ";
  struct Case {
    const char* name;
    size_t headerBytes;
    bool blankLineInLastBlock;
    int result;
  };
  const Case cases[] = {
      {"5000 bytes in pieces", 5000, true, 1},
      {"5001 bytes without blank line", 5001, false, QNNhttpError::kHeaderTooLong},
      {"blank line in the block that crosses the limit", 7000, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    QNThttpRequest request(&server, QNTsockAddr());
    std::string header = start + std::string(c.headerBytes - start.size() - 4, 'v') + "\r\n\r\n";
    int result = 0;
    if (c.blankLineInLastBlock) {
      const size_t first = 4990;
      result = request.appendData(header.data(), static_cast<int>(first));
      ASSERT_EQ(result, 0);
      result = request.appendData(header.data() + first, static_cast<int>(header.size() - first));
    } else {
      result = request.appendData(header.data(), static_cast<int>(c.headerBytes - 4));
      if (result == 0) result = request.appendData("vvvv", 4);
    }
    EXPECT_EQ(result, c.result);
  }
}

TEST(HttpRequest, TooManyArguments) {
  std::string query;
  for (int i = 0; i < 101; ++i) query += "a" + std::to_string(i) + "=" + std::to_string(i) + "&";
  const std::string text = "GET /q?" + query + " HTTP/1.0\r\n\r\n";
  QNThttpRequest request(nullptr, QNTsockAddr());
  EXPECT_EQ(request.appendData(text.data(), static_cast<int>(text.size())),
            QNNhttpError::kTooManyArguments);
  EXPECT_EQ(request.state(), QNThttpRequest::kFailed);
}

TEST(HttpRequest, BodyRulesAndFinalStates) {
  struct Case {
    const char* name;
    std::string first;
    std::string second;
    int result;
  };
  const std::string xml =
      "POST /x HTTP/1.0\r\nContent-Type: text/xml\r\nContent-Length: 10\r\n\r\n";
  const std::string multipart =
      "POST /x HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: "
      "30\r\n\r\n";
  const Case cases[] = {
      {"eleventh body byte", xml + "0123456789X", "", QNNhttpError::kBodyTooLong},
      {"multipart body longer than announced", multipart + "--B\r\n\r\n" + std::string(40, 'x'), "",
       QNNhttpError::kBodyTooLong},
      {"bytes behind the end marker", multipart + "--B\r\n\r\nab\r\n--B--\r\nmore", "",
       QNNhttpError::kDataAfterEnd},
      {"body behind a get", "GET / HTTP/1.0\r\n\r\nx", "", QNNhttpError::kGetWithBody},
      {"data after a complete get", "GET / HTTP/1.0\r\n\r\n", "x", QNThttpRequest::kFailed},
      {"no data", "", "", QNNhttpError::kNoData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    QNThttpRequest request(&server, QNTsockAddr());
    int result = request.appendData(c.first.empty() ? nullptr : c.first.data(),
                                    static_cast<int>(c.first.size()));
    if (!c.second.empty())
      result = request.appendData(c.second.data(), static_cast<int>(c.second.size()));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(request.state(), QNThttpRequest::kFailed);
  }
}

// A multipart body that can never reach its end marker fails as soon as that is known:
// at the header without a boundary, else with the last announced byte.
TEST(HttpRequest, UnfinishableMultipartBodiesFailAtOnce) {
  struct Case {
    const char* name;
    std::string text;
    int result;
  };
  const std::string withB = "multipart/form-data; boundary=B";
  const Case cases[] = {
      {"no boundary", post("multipart/form-data", "--B\r\n\r\nab\r\n--B--\r\n"),
       QNNhttpError::kBadContent},
      {"empty boundary", post("multipart/form-data; boundary=", "--\r\n"),
       QNNhttpError::kBadContent},
      {"no body", post(withB, ""), QNNhttpError::kBodyIncomplete},
      {"ends in a part header", post(withB, "--B\r\nContent-Disposition: form-data"),
       QNNhttpError::kBodyIncomplete},
      {"ends in a part", post(withB, "--B\r\n\r\nabc"), QNNhttpError::kBodyIncomplete},
      {"ends at the final boundary", post(withB, "--B\r\n\r\nab\r\n--B"),
       QNNhttpError::kBodyIncomplete},
      {"ends inside the end marker", post(withB, "--B\r\n\r\nab\r\n--B--"),
       QNNhttpError::kBodyIncomplete},
  };
  for (const Case& c : cases) {
    for (size_t split : {size_t{0}, c.text.size() / 2, c.text.size() - 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", split at " << split);
      TestServer server;
      QNThttpRequest request(&server, QNTsockAddr());
      EXPECT_EQ(feed(request, c.text, split), c.result);
      EXPECT_EQ(request.state(), QNThttpRequest::kFailed);
    }
  }
}

TEST(HttpRequest, NoTargetFailsTheRequest) {
  TestServer server;
  server.refuseTargets = true;
  QNThttpRequest request(&server, QNTsockAddr());
  const std::string text =
      "POST /x HTTP/1.0\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nab";
  EXPECT_EQ(request.appendData(text.data(), static_cast<int>(text.size())),
            QNNhttpError::kNoPostTarget);
}

TEST(HttpRequest, MemoryTargetOverItsLimit) {
  TestServer server;
  server.memoryLimit = 100;
  QNThttpRequest request(&server, QNTsockAddr());
  const std::string head =
      "POST /x HTTP/1.0\r\nContent-Type: text/plain\r\nContent-Length: 150\r\n\r\n";
  ASSERT_EQ(request.appendData(head.data(), static_cast<int>(head.size())), 2);
  const std::string body(60, 'b');
  EXPECT_EQ(request.appendData(body.data(), 60), 2);
  EXPECT_EQ(request.appendData(body.data(), 60), QNNhttpError::kBodyTooLong);
  EXPECT_EQ(httptest::memoryContent(server.parts[0]).size(), 120u);
}

TEST(HttpRequest, Credentials) {
  struct Case {
    const char* name;
    const char* authorization;
    bool parsed;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"two colons", "Basic dTpwOnE=", true, "u", "p:q"},       // u:p:q
      {"no colon", "Basic dXNlcg==", false, nullptr, nullptr},  // user
      {"other scheme", "Digest dTpw", false, nullptr, nullptr},
      {"bad base64", "Basic ***", false, nullptr, nullptr},
      {"zero byte after the password", "Basic eDpwdwBqdW5r", false, nullptr,
       nullptr},  // x:pw\0junk
      {"characters after the last group", "Basic eDpwdw==eA", false, nullptr, nullptr},
      {"a group after the padding", "Basic eDpwdw==eA==", false, nullptr, nullptr},
      {"an incomplete group", "Basic eDpwd3", false, nullptr, nullptr},
      {"padded", "Basic eDpwdw==", true, "x", "pw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNThttpRequest request(nullptr, QNTsockAddr());
    const std::string text =
        std::string("GET / HTTP/1.0\r\nAuthorization: ") + c.authorization + "\r\n\r\n";
    ASSERT_EQ(request.appendData(text.data(), static_cast<int>(text.size())), 1);
    EXPECT_EQ(request.parseAuthorization(), c.parsed);
    EXPECT_EQ(field(request.user()), field(c.user));
    EXPECT_EQ(field(request.password()), field(c.password));
  }
}

TEST(HttpRequest, AccessorsBeforeTheHeaderIsComplete) {
  QNThttpRequest request(nullptr, QNTsockAddr());
  ASSERT_EQ(request.appendData("GET /a?x=1 HTTP/1.0\r\n", 21), 0);
  EXPECT_EQ(request.url(), nullptr);
  EXPECT_EQ(request.headerValue("Host"), nullptr);
  EXPECT_EQ(request.argument(0).name, nullptr);
  EXPECT_FALSE(request.parseAuthorization());
}

TEST(HttpValueParams, FieldsAndQuotes) {
  QNThttpValueParams params;
  params.parse("form-data; name=\"a;b\"; filename=plain; flag");
  EXPECT_EQ(field(params.param("form-data")), "");
  EXPECT_EQ(field(params.param("name")), "a;b");
  EXPECT_EQ(field(params.param("filename")), "plain");
  EXPECT_EQ(field(params.param("flag")), "");
  EXPECT_EQ(params.param("missing"), nullptr);
  EXPECT_EQ(params.param(""), nullptr);
  params.parse("a; b=1; c=2; d=3; e=4");
  EXPECT_EQ(field(params.param("d")), "3");
  EXPECT_EQ(params.param("e"), nullptr);
}

TEST(HttpRequest, SplitAt) {
  QNThttpRequest request(nullptr, QNTsockAddr());
  ASSERT_EQ(request.appendData("GET / HTTP/1.0\r\nX: a, b,\r\n\r\n", 28), 1);
  const char* value = request.headerValue("X");
  ASSERT_NE(value, nullptr);
  int offset = request.findHeader("X");
  EXPECT_TRUE(request.splitAt(offset, ','));
  EXPECT_EQ(field(value), "a");
  int rest = offset;
  EXPECT_FALSE(request.splitAt(rest, ','));
  EXPECT_FALSE(request.splitAt(offset, ';'));
}

}  // namespace

namespace {

TEST(HttpRequest, LargeContentLengthIsKeptWhole) {
  httptest::TestServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  const std::string text =
      "POST /big HTTP/1.0\r\nContent-Type: application/octet-stream\r\nContent-Length: "
      "5000000000\r\n\r\nab";
  EXPECT_EQ(request.appendData(text.data(), static_cast<int>(text.size())),
            QNThttpRequest::kReceivingBody);
  EXPECT_EQ(request.contentLength(), 5000000000LL);
  EXPECT_EQ(server.parts.at(0).target->received(), 2);
}

}  // namespace
