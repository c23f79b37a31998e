// The server on a real select loop, answered by curl, python and headless Chromium on
// loopback: pages, large downloads, 50 MB uploads, Basic credentials, resets.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestServer.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "QNFTlib/http/QNThttpSC.h"
#include "ServerThread.h"
#include "platform/command/CommandRunner.h"
#include "support/UnitRoot.h"

namespace {

using httptest::LoopbackServer;
using httptest::ServerThread;

constexpr const char* kUser = "admin";
constexpr const char* kPassword = "s3cret";

QNThttpResponse* text(const std::string& body, int status = 2, int mime = 0) {
  auto* response = new QNThttpRstring();
  *response << body.c_str();
  response->setHeader(mime, status);
  return response;
}

bool authorised(QNThttpRequest& request) {
  return request.parseAuthorization() && std::string(request.user()) == kUser &&
         std::string(request.password()) == kPassword;
}

QNThttpResponse* challenge() {
  auto* page = new QNThttpRhtml(1000);
  page->authPage("unit");
  return page;
}

// The bytes the browser's page puts into its file field, also known to the test.
std::string browserBytes() {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 255);
  return bytes;
}

const char* kFormPage =
    "<!DOCTYPE html><html><body><form id=\"f\" method=\"post\" enctype=\"multipart/form-data\" "
    "action=\"/upload\">"
    "<input type=\"hidden\" name=\"note\" value=\"from browser\"><input type=\"file\" "
    "name=\"archive\"></form>"
    "<script>const n = 70000; const b = new Uint8Array(n); for (let i = 0; i < n; i++) b[i] = (i * "
    "31 + 7) & 255;"
    "const t = new DataTransfer(); t.items.add(new File([b], 'blob.bin', {type: "
    "'application/octet-stream'}));"
    "document.querySelector('input[type=file]').files = t.files; "
    "document.getElementById('f').submit();</script>"
    "</body></html>";

// The application of the tests: a small text, files below /tmp/www, a login-protected
// upload and the browser's form page.
QNThttpResponse* route(LoopbackServer& server, QNThttpRequest& request) {
  const std::string url = request.url();
  if (url == "/small") return text("hello small");
  if (url == "/file") {
    const char* name = request.argValue("name");
    if (name == nullptr || QNThttpResponse::pathIsUnsafe(name)) return text("refused", 19);
    return new QNThttpRfile(("/tmp/www/" + std::string(name)).c_str(), nullptr);
  }
  if (url == "/form") return authorised(request) ? text(kFormPage, 2, 1) : challenge();
  if (url == "/upload") {
    if (!authorised(request)) return challenge();
    std::ostringstream summary;
    summary << "uploaded";
    for (const auto& part : server.parts) {
      summary << " " << part.target->received();
      if (httptest::isMemoryPart(part)) summary << " (" << httptest::memoryContent(part) << ")";
    }
    server.lastUpload = summary.str();
    return text(server.lastUpload, 2, 1);
  }
  if (url == "/empty") return text("empty " + std::to_string(server.parts.size()));
  auto* page = new QNThttpRhtml(1000);
  page->errorPage(20, "No such page");
  return page;
}

// A real tool as an argument list: its output with its errors; it must succeed.
std::string tool(const std::vector<std::string>& argv) {
  int status = -1;
  std::string out = qntest::commandOutput(argv, &status, {}, true);
  EXPECT_EQ(status, 0) << platform::commandLine(argv) << "\n" << out;
  return out;
}

class HttpServerPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.writeFile("/tmp/www/small.txt", "tiny");
    root_.writeFile("/tmp/uploads/.keep", "");
    server_ = std::make_unique<ServerThread>([this](LoopbackServer& server) {
      server.uploadDirectory = root_.real("/tmp/uploads");
      server.respond = [&server](QNThttpRequest& request) { return route(server, request); };
    });
    ASSERT_NE(server_->port(), 0);
  }
  void TearDown() override { server_.reset(); }

  // A file of random bytes below /tmp/www.
  std::string randomFile(const std::string& name, int megabytes) {
    const std::string path = root_.real("/tmp/www/" + name);
    tool({"sh", "-c", "head -c \"$1\"M /dev/urandom > \"$2\"", "sh", std::to_string(megabytes),
          path});
    return path;
  }
  std::string curl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"curl", "-s", "-S", "--max-time", "120"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tool(argv);
  }
  bool idle() {
    return server_->waitFor([](LoopbackServer& server) { return server.connectionCount() == 0; });
  }

  qntest::UnitRoot root_;
  std::unique_ptr<ServerThread> server_;
};

TEST_F(HttpServerPeers, CurlGetsPagesAndErrors) {
  EXPECT_EQ(curl({server_->url("/small")}), "hello small");
  const std::string headers = curl({"-D", "-", "-o", "/dev/null", server_->url("/nothing")});
  EXPECT_EQ(headers.rfind("HTTP/1.0 404 Not Found\r\n", 0), 0u) << headers;
  EXPECT_NE(headers.find("Server: QNhttpServer/1.0\r\n"), std::string::npos);
  EXPECT_EQ(
      curl({"-o", "/dev/null", "-w", "%{http_code}", server_->url("/file?name=../etc/passwd")}),
      "403");
  EXPECT_EQ(curl({"-d", "", server_->url("/empty")}), "empty 1");
  EXPECT_TRUE(idle());
}

TEST_F(HttpServerPeers, LargeDownloadsAreByteIdentical) {
  const std::string source = randomFile("big.bin", 20);
  const std::string copy = root_.real("/tmp/copy.bin");
  EXPECT_EQ(
      curl({"-o", copy, "-w", "%{http_code} %{content_type}", server_->url("/file?name=big.bin")}),
      "200 application/octet-stream");
  tool({"cmp", source, copy});
  EXPECT_TRUE(idle());
}

TEST_F(HttpServerPeers, FiftyMegabyteUploadWithCredentials) {
  const std::string source = randomFile("upload.bin", 50);
  const std::vector<std::string> form = {"-F", "note=hello", "-F",
                                         "archive=@" + source + ";type=application/octet-stream"};
  const auto with = [&form](std::vector<std::string> args, const std::string& url) {
    args.insert(args.end(), form.begin(), form.end());
    args.push_back(url);
    return args;
  };
  EXPECT_EQ(curl(with({"-o", "/dev/null", "-w", "%{http_code}"}, server_->url("/upload"))), "401");
  EXPECT_EQ(curl(with({"-u", "admin:s3cret"}, server_->url("/upload"))),
            "uploaded 5 (hello) 52428800");
  tool({"cmp", source, root_.real("/tmp/uploads/part1")});
  EXPECT_TRUE(idle());
}

TEST_F(HttpServerPeers, WrongPasswordGetsTheChallenge) {
  const std::string headers =
      curl({"-D", "-", "-o", "/dev/null", "-u", "admin:wrong", server_->url("/form")});
  EXPECT_EQ(headers.rfind("HTTP/1.0 401 Authorization Required\r\n", 0), 0u) << headers;
  EXPECT_NE(headers.find("WWW-Authenticate: Basic realm=\"unit\"\r\n"), std::string::npos);
}

TEST_F(HttpServerPeers, ClientResettingMidDownloadLeavesTheServerServing) {
  randomFile("big.bin", 20);
  const std::string script = root_.real("/tmp/reset.py");
  root_.writeFile("/tmp/reset.py",
                  "import socket, struct, sys\n"
                  "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
                  "s.sendall(b'GET /file?name=big.bin HTTP/1.0\\r\\n\\r\\n')\n"
                  "got = 0\n"
                  "while got < 300000:\n"
                  "    d = s.recv(65536)\n"
                  "    if not d: break\n"
                  "    got += len(d)\n"
                  "s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))\n"
                  "s.close()\n"
                  "print(got >= 300000)\n");
  EXPECT_EQ(tool({"python3", script, std::to_string(server_->port())}), "True\n");
  EXPECT_TRUE(idle());
  EXPECT_EQ(curl({server_->url("/small")}), "hello small");
}

// A real browser: the page asks for Basic credentials, then posts a multipart form
// with a file field that its script fills.
TEST_F(HttpServerPeers, HeadlessChromiumPostsAFormWithCredentials) {
  // Everything the browser writes stays inside the unit root.
  const std::string home = root_.real("/tmp");
  const std::string profile = root_.real("/tmp/chromium-profile");
  const std::string url =
      "http://admin:s3cret@127.0.0.1:" + std::to_string(server_->port()) + "/form";
  const std::string dom = qntest::commandOutput(
      {"env", "HOME=" + home, "TMPDIR=" + home, "XDG_CONFIG_HOME=" + home, "XDG_CACHE_HOME=" + home,
       "timeout", "90", "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
       "--disable-extensions", "--user-data-dir=" + profile, "--virtual-time-budget=20000",
       "--dump-dom", url});
  std::string upload;
  ASSERT_TRUE(
      server_->waitFor([&](LoopbackServer& server) { return !server.lastUpload.empty(); }, 5))
      << dom;
  server_->call([&](LoopbackServer& server) { upload = server.lastUpload; });
  EXPECT_EQ(upload, "uploaded 12 (from browser) 70000");
  std::ifstream file(root_.real("/tmp/uploads/part1"), std::ios::binary);
  std::string content;
  content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, browserBytes());
  EXPECT_NE(dom.find("uploaded 12 (from browser) 70000"), std::string::npos) << dom;
}

}  // namespace
