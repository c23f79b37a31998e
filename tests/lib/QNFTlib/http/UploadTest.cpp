// Multipart bodies made by curl -F, captured raw and decoded again in every split:
// whole, cut at every byte, and in blocks of many sizes, so that each boundary also
// arrives split across reads. Plus the upload targets' own rules.
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestServer.h"
#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "support/UnitRoot.h"

namespace {

using httptest::TestServer;

// Accepts one request on loopback, stores its raw bytes and answers; runs curl with
// the given arguments against it meanwhile.
constexpr const char* kCapture = R"(import socket, subprocess, sys, threading
listener = socket.socket(); listener.bind(('127.0.0.1', 0)); listener.listen(1)
port = listener.getsockname()[1]
def serve():
    c, _ = listener.accept(); data = b''
    while b'\r\n\r\n' not in data: data += c.recv(65536)
    head, _, body = data.partition(b'\r\n\r\n')
    length = int([l.split(b':')[1] for l in head.split(b'\r\n') if l.lower().startswith(b'content-length:')][0])
    while len(body) < length: body += c.recv(65536)
    open(sys.argv[1], 'wb').write(head + b'\r\n\r\n' + body)
    c.sendall(b'HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n'); c.close()
t = threading.Thread(target=serve); t.start()
subprocess.run(['curl', '-s', '-S', '--max-time', '30', '-o', '/dev/null'] + sys.argv[2:] +
               ['http://127.0.0.1:%d/upload' % port], check=True)
t.join()
)";

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// curl runs once per test, in SetUp(); decode() then replays the captured bytes as often as
// wanted, with a new server and request each time, so the network never decides where the cuts
// fall.
class CurlUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.writeFile("/tmp/capture.py", kCapture);
    // Content that looks like framing: the end marker first, CR LF and hyphens and a
    // partial boundary inside, every byte value, and CR LF at the end.
    binary_ = "--\r\n\r\n--\r\n--------\r\n\r\n";
    // i * 131 alone would repeat after 256 bytes; i / 7 shifts the pattern. For i = 7 the sum is
    // 917 + 1 = 918, of which & 255 leaves 150.
    for (int i = 0; i < 3000; ++i) binary_ += static_cast<char>((i * 131 + i / 7) & 255);
    // Together with the delimiter's own CR LF this puts two in a row, of which only the second may
    // be stripped.
    binary_ += "\r\n";
    root_.writeFile("/tmp/in/a.bin", binary_);
    root_.writeFile("/tmp/in/empty.txt", "");
    const std::string in = root_.real("/tmp/in");
    int status = -1;
    // The script takes its first argument as the file to write and hands the rest to curl. It
    // joins its server thread before it exits, so the request has been written by then.
    const std::string out = qntest::commandOutput(
        {"python3", root_.real("/tmp/capture.py"), root_.real("/tmp/request.bin"), "-F",
         "note=line one", "-F", "archive=@" + in + "/a.bin;type=application/octet-stream", "-F",
         "blank=@" + in + "/empty.txt"},
        &status, {}, true);
    ASSERT_EQ(status, 0) << out;
    request_ = readAll(root_.real("/tmp/request.bin"));
    // A capture file that could not be opened reads as an empty string, not as an error; this
    // check catches it.
    ASSERT_GT(request_.size(), binary_.size());
  }

  // Feeds the captured request in the given block sizes (cycling) and checks the parts.
  void decode(const std::vector<size_t>& sizes, size_t firstCut = 0) {
    TestServer server;
    QNThttpRequest request(&server, QNTsockAddr());
    size_t position = 0;
    size_t next = 0;
    int result = 0;
    while (position < request_.size()) {
      size_t n = firstCut > 0 && position == 0 ? firstCut : sizes[next++ % sizes.size()];
      if (n > request_.size() - position) n = request_.size() - position;
      result = request.appendData(request_.data() + position, static_cast<int>(n));
      // ASSERT leaves decode() only, not the test that called it, so a loop over decode() goes on
      // unless it asks HasFailure().
      ASSERT_GE(result, 0) << "at byte " << position;
      position += n;
    }
    ASSERT_EQ(result, QNThttpRequest::kCompleteWithBody);
    ASSERT_EQ(server.parts.size(), 3u);
    EXPECT_EQ(httptest::memoryContent(server.parts[0]), "line one");
    EXPECT_EQ(server.parts[0].disposition, "form-data; name=\"note\"");
    EXPECT_EQ(httptest::memoryContent(server.parts[1]), binary_);
    EXPECT_EQ(server.parts[1].contentType, "application/octet-stream");
    EXPECT_EQ(server.parts[1].disposition, "form-data; name=\"archive\"; filename=\"a.bin\"");
    EXPECT_EQ(httptest::memoryContent(server.parts[2]), "");
  }

  qntest::UnitRoot root_;
  std::string binary_;
  std::string request_;
};

// The braces make a list holding one block size, not a vector of that many elements.
TEST_F(CurlUpload, DecodedWhole) { decode({request_.size()}); }

TEST_F(CurlUpload, DecodedInBlocksOfEverySmallSize) {
  for (size_t size : {1u, 2u, 3u, 5u, 7u, 13u, 64u, 1999u}) {
    SCOPED_TRACE(size);
    decode({size});
  }
  decode({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

TEST_F(CurlUpload, DecodedCutAtEveryByte) {
  for (size_t cut = 1; cut < request_.size(); ++cut) {
    SCOPED_TRACE(cut);
    decode({request_.size()}, cut);
    // One bad cut is enough: without this a broken parser could report a failure for each of the
    // thousands of positions.
    if (HasFailure()) break;
  }
}

TEST(HttpUploadTargets, FileTargets) {
  qntest::UnitRoot root;
  TestServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  QNThttpPostFile missing(request, "/tmp/no/such/dir/f");
  // The constructor does not report the failed open; it shows as -1 from write().
  EXPECT_EQ(missing.write("x", 1), -1);
  {
    QNThttpPostFile kept(request, "/tmp/kept");
    EXPECT_EQ(kept.write("abc", 3), 0);
    EXPECT_EQ(kept.write(nullptr, 0), 0);
    kept.setRemoveOnDestroy(false);
    QNThttpPostFile removed(request, "/tmp/removed");
    EXPECT_EQ(removed.write("x", 1), 0);
    // A target can move on to a second file. Neither /tmp/removed nor /tmp/second is left once the
    // block ends, since removal is the default and only kept switches it off.
    EXPECT_EQ(removed.open("/tmp/second"), 0);
    EXPECT_EQ(removed.write("y", 1), 0);
  }
  EXPECT_EQ(root.readFile("/tmp/kept"), "abc");
  EXPECT_EQ(qntest::commandOutput({"ls", root.real("/tmp")}), "kept\n");
}

TEST(HttpUploadTargets, PlainTargetDiscardsAndPartHeaderWithoutDisposition) {
  class Discarding : public TestServer {
   public:
    QNThttpPostBase* getPostTarget(QNThttpRequest& request) override {
      // The part header is already parsed when the target is asked for. disposition() is null when
      // the part has no such line, and the upload must still complete.
      dispositions.push_back(request.partHeader().disposition() == nullptr ? "<none>" : "given");
      return new QNThttpPostBase(request);
    }
    std::vector<std::string> dispositions;
  } server;
  QNThttpRequest request(&server, QNTsockAddr());
  const std::string body = "--b\r\nContent-Type: text/plain\r\n\r\nthrown away\r\n--b--\r\n";
  const std::string text =
      "POST / HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_EQ(request.appendData(text.data(), static_cast<int>(text.size())),
            QNThttpRequest::kCompleteWithBody);
  EXPECT_EQ(server.dispositions, std::vector<std::string>{"<none>"});
}

TEST(HttpUploadTargets, EndlessPartHeaderIsRefused) {
  TestServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  const std::string head =
      "POST / HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
      "99999999\r\n\r\n--b\r\n";
  ASSERT_EQ(request.appendData(head.data(), static_cast<int>(head.size())), 2);
  const std::string filler(1000, 'h');
  int result = 2;
  // The filler has no line end and the declared length is far off, so only the limit on the part
  // header can stop this. It must do so within ten blocks, 10000 bytes.
  for (int i = 0; i < 10 && result == 2; ++i) result = request.appendData(filler.data(), 1000);
  EXPECT_EQ(result, QNNhttpError::kHeaderTooLong);
}

}  // namespace

// An upload file is made afresh: a file or a link planted at its name is neither
// written through nor removed.
TEST(HttpUploadTargets, CreatedFilesNeverWriteThroughWhatIsThere) {
  qntest::UnitRoot root;
  TestServer server;
  QNThttpRequest request(&server, QNTsockAddr());
  root.writeFile("/tmp/victim", "keep");
  root.writeFile("/tmp/planted", "old");
  ASSERT_EQ(::symlink(root.real("/tmp/victim").c_str(), root.real("/tmp/link").c_str()), 0);
  for (const char* name : {"/tmp/planted", "/tmp/link"}) {
    SCOPED_TRACE(name);
    // A null path makes a target with no file yet; create() names it. Each target is destroyed at
    // the end of its round, so the reads below also prove that the destructor removed nothing.
    QNThttpPostFile target(request, nullptr);
    EXPECT_EQ(target.create(name), -1);
    EXPECT_EQ(target.write("x", 1), -1);
  }
  EXPECT_EQ(root.readFile("/tmp/victim"), "keep");
  EXPECT_EQ(root.readFile("/tmp/planted"), "old");
  {
    QNThttpPostFile target(request, nullptr);
    EXPECT_EQ(target.create("/tmp/fresh"), 0);
    EXPECT_EQ(target.write("new", 3), 0);
    EXPECT_EQ(target.write(nullptr, 0), 0);
    EXPECT_EQ(root.readFile("/tmp/fresh"), "new");
  }
  // access() fails because the destructor removed the file: setRemoveOnDestroy(false) was not
  // called.
  EXPECT_NE(::access(root.real("/tmp/fresh").c_str(), F_OK), 0);
}
