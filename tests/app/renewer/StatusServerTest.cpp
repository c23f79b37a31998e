// The updater's status web server: the same page for every request, its bytes, the
// reload, the names written as text, the requests it refuses without an answer while it
// keeps serving, and the stop token that ends its loop only from the local host.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "PageClient.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/selterm/QNTselTermToken.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "renewer/update/QNTvknSwStatePT.h"
#include "renewer/update/QNTvknSwWebthread.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/UnitNamespace.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using renewertest::Answer;
using renewertest::bodyOf;
using renewertest::exchange;

// The port is given in host order and converted here. Port 0 leaves the choice to the system when
// the address is bound.
sockaddr_in endPoint(const char* address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// One datagram to the terminator's port from the given local address.
void sendFrom(const char* from, const std::string& bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  // Binding before sending fixes the source address the receiver sees, which is what the token
  // test varies.
  const sockaddr_in local = endPoint(from, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
  const sockaddr_in to = endPoint("127.0.0.1", 65535);
  EXPECT_EQ(
      sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
      static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// A page fetched the way a browser's tool does.
std::string curl(const std::string& url, const std::vector<std::string>& extra = {}) {
  // With -i the headers come before the page, so callers take the page with bodyOf. The limit of 5
  // seconds turns a server that hangs into a failed check instead of a stuck test.
  std::vector<std::string> argv = {"curl", "-s", "-i", "--max-time", "5"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(url);
  return qntest::commandOutput(argv);
}

// The server on port 80 of the test's own network, on its thread.
class StatusServer : public ::testing::Test {
 protected:
  // The step list's lock knows the main thread from here on.
  void SetUp() override { QNFptinit("PT-Main"); }
  // Tests call this after setting up their network, since start takes port 80 there. The server
  // gets a pointer to the step list, so later changes to the list show on the next page fetched.
  // An ASSERT that fails here leaves only this function, not the test that called it.
  void start(const char* unitName) {
    web = std::make_unique<QNTvknSwWebthread>(unitName, "Orvane", &steps);
    ASSERT_EQ(web->start(80, 5, 0), 0);
    ASSERT_EQ(web->run(), 0);
  }
  // Also runs when a test has failed or was skipped, so the server may not exist. The token must
  // go out before the join, which waits for the loop to end. 0x7F000001 is 127.0.0.1.
  void TearDown() override {
    if (web) {
      (void)web->terminator().sendToken(0x7F000001);
      web->join();
    }
  }

  // Declared before web and so destroyed after it, as the server keeps a pointer to this list.
  QNTvknSwStatePT steps;
  std::unique_ptr<QNTvknSwWebthread> web;
};

// The exact page for the unit Studio, the product Orvane, a reload of 2 seconds and the two steps
// set in the first test. Its length is also the expected Content-Length, so a change to the page's
// text must be made here byte for byte, including the line ends.
const char kPage[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html><Head><meta content=\"text/html; charset=ISO-8859-1\" "
    "http-equiv=\"content-type\">\r\n"
    "<title>Studio Status</title>\r\n"
    "<meta http-equiv=\"refresh\" content=\"2\">\r\n"
    "</Head><body style=\"color: rgb(0, 0, 0);\" alink=\"#000099\" link=\"#000099\" "
    "vlink=\"#990099\">\r\n"
    "<table style=\"text-align: left; height: 100%; width: 100%;\" border=\"0\" "
    "cellpadding=\"2\" cellspacing=\"2\"><tbody><tr><td style=\"text-align: center; "
    "background-color: #909090; width: 180px; height: 100px;\"><big><big><big>"
    "<span style=\"font-weight: bold;\">\r\n"
    "Orvane</span></big></big></big></td>\r\n"
    "<td style=\"text-align: center; background-color: #000066;  color: #FFFFFF;\">"
    "<big><big><span style=\"font-weight: bold;\">\r\n"
    "Studio  :  Software update status</span></big></big></td></tr>\r\n"
    "<tr><td style=\"text-align: center; background-color: #909090; "
    "vertical-align: top;\"><br></td><td style=\"text-align: center; "
    "vertical-align: top;\">\r\n"
    "<BR><center><table border=\"1\" cellpadding=\"5\" cellspacing=\"1\"><tbody>\r\n"
    "<tr><td style=\"width: 220px;\">Initialize Webserver:</td>"
    "<td style=\"width: 220px;\">Done.</td></tr>\r\n"
    "<tr><td style=\"width: 220px;\">Program flash memory:</td>"
    "<td style=\"width: 220px;\">42 % complete</td></tr>\r\n"
    "</tbody></table></center></td></tr></tbody></table></body></html>";

TEST_F(StatusServer, AnyPathAndQueryGivesTheSamePageWithItsBytes) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  steps.addStep("Initialize Webserver:", "Done.");
  steps.addStep("Program flash memory:", "In Progress...");
  // From here the page shows the percentage in place of the last step's status, so In Progress...
  // must come out as 42 % complete.
  steps.setPercent(42);
  steps.setRefresh(2);
  start("Studio");

  const std::string page = curl("http://127.0.0.1/");
  ASSERT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << page;
  EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos) << page;
  EXPECT_NE(page.find("Content-Length: " + std::to_string(std::strlen(kPage)) + "\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(bodyOf(page), kPage);
  for (const char* url : {"http://127.0.0.1/update", "http://127.0.0.1/a/b/c.html?x=1&y=2",
                          "http://127.0.0.1/?file=../../etc/passwd", "http://127.0.0.1/%2e%2e/"}) {
    EXPECT_EQ(bodyOf(curl(url)), kPage) << url;
  }
  // Sent as raw bytes instead of through curl, to see also that the server closes the connection
  // after its answer.
  const Answer raw = exchange("GET /json/ HTTP/1.0\r\nHost: unit\r\n\r\n");
  EXPECT_TRUE(raw.closed);
  EXPECT_EQ(bodyOf(raw.bytes), kPage);

  // The page parses as HTML.
  int status = -1;
  // The page goes in on standard input, which the single dash stands for, and only the exit status
  // is judged.
  qntest::commandOutput({"xmllint", "--html", "--noout", "-"}, &status, bodyOf(page), true);
  EXPECT_EQ(status, 0);
}

// A reload interval for the list and the element the page must then contain.
struct RefreshCase {
  int32_t seconds;
  const char* element;  // null: none
};

TEST_F(StatusServer, TheReloadFollowsTheListsIntervalAndEndsAfterAFailure) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  steps.addStep("Simulate flash programming:", "In Progress...");
  start("Studio");
  const RefreshCase cases[] = {
      {2, "<meta http-equiv=\"refresh\" content=\"2\">"},
      {60000000, "<meta http-equiv=\"refresh\" content=\"60000000\">"},
      {0, nullptr},
  };
  // One running server answers all the cases, so each new interval must take effect with the next
  // request.
  for (const RefreshCase& c : cases) {
    steps.setRefresh(c.seconds);
    const std::string page = bodyOf(curl("http://127.0.0.1/"));
    if (c.element != nullptr) {
      EXPECT_NE(page.find(c.element), std::string::npos) << c.seconds << page;
      EXPECT_NE(page.find("<html><Head>"), std::string::npos) << c.seconds;
    } else {
      // An interval of 0 must leave out the reload altogether. The head element is also spelled
      // differently in the two forms, Head with a reload and head without, which the checks tell
      // apart.
      EXPECT_EQ(page.find("refresh"), std::string::npos) << page;
      EXPECT_NE(page.find("<html><head>"), std::string::npos) << page;
      EXPECT_NE(page.find("<title>Studio Status</title>"), std::string::npos) << page;
    }
  }
  steps.setPercent(7);
  EXPECT_NE(bodyOf(curl("http://127.0.0.1/")).find(">7 % complete</td>"), std::string::npos);
  // A percentage of -1 ends the progress display, so the page goes back to the status text, here a
  // failure message.
  steps.setPercent(-1);
  steps.setStatus("Cannot read archive (-5844)");
  const std::string failed = bodyOf(curl("http://127.0.0.1/"));
  EXPECT_NE(failed.find("Simulate flash programming:</td><td style=\"width: 220px;\">Cannot "
                        "read archive (-5844)</td>"),
            std::string::npos)
      << failed;
  EXPECT_EQ(failed.find("% complete"), std::string::npos);
}

TEST_F(StatusServer, NamesAndStepTextsAreWrittenAsText) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  // The text holds all four characters that need replacing: both angle brackets, the quote and the
  // ampersand. Each must be replaced exactly once.
  steps.addStep("Determine update type:", "Incorrect product: <b>\"A&B\"</b>");
  start("R&D <1>");
  const std::string page = bodyOf(curl("http://127.0.0.1/"));
  EXPECT_NE(page.find("<title>R&amp;D &lt;1&gt; Status</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("R&amp;D &lt;1&gt;  :  Software update status"), std::string::npos);
  EXPECT_NE(page.find(">Incorrect product: &lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;</td>"),
            std::string::npos)
      << page;
  // The page's own big, br and body elements do not match this search, so a hit could only come
  // from the step's text.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST_F(StatusServer, WithoutAUnitNameTheTitleIsAQuestionMark) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  // A null name is allowed. The question mark must then stand in the title and in the page's
  // heading.
  start(nullptr);
  const std::string page = bodyOf(curl("http://127.0.0.1/"));
  EXPECT_NE(page.find("<title>? Status</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("\r\n?  :  Software update status</span>"), std::string::npos) << page;
  EXPECT_NE(page.find("<tbody>\r\n</tbody>"), std::string::npos) << page;  // no steps yet
}

// A complete request as sent, and the name that failure messages give it.
struct Refused {
  const char* name;
  std::string request;
};

TEST_F(StatusServer, AFormGetsThePageAndEveryRefusedRequestClosesWithoutAnAnswer) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  steps.addStep("Initialize Webserver:", "Done.");
  start("Studio");
  // The reference for the rest of the test. Every accepted request, and every check after a
  // refused one, must give exactly this page.
  const std::string page = bodyOf(exchange("GET / HTTP/1.0\r\n\r\n").bytes);
  ASSERT_FALSE(page.empty());

  // With --data curl sends a POST with a URL-encoded form, the one kind of body this test expects
  // to be accepted.
  const std::string form = curl("http://127.0.0.1/", {"--data", "a=1&b=2"});
  EXPECT_EQ(form.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << form;
  EXPECT_EQ(bodyOf(form), page);

  // The updater's parser takes a header of up to 50000 bytes and reads 19 fields of it.
  std::string fields;
  for (int i = 0; i < 25; ++i) fields += "X-Field-" + std::to_string(i) + ": v\r\n";
  // The header comes to 30393 bytes and 26 fields: within the size limit but beyond the number of
  // fields that are read. The surplus fields must be ignored and not lead to a refusal.
  const std::string wide =
      "GET / HTTP/1.0\r\nX-Wide: " + std::string(30000, 'w') + "\r\n" + fields + "\r\n";
  EXPECT_EQ(bodyOf(exchange(wide).bytes), page);

  // Complete and well formed, with its true size sent as Content-Length, so that it is refused for
  // its type and not for a missing part.
  const std::string multipart =
      "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"u.tgz\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nDATA\r\n--XyZ--\r\n";
  // Each request breaks one rule. The length beyond 64 bits is 2 to the power of 64 plus 10, which
  // would pass as 10 if the conversion wrapped around. The last form is one byte over 102400, and
  // the header case has a field value of 50001 bytes, which is over the limit by itself.
  const Refused refused[] = {
      {"multipart upload",
       "POST /update HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
       "Content-Length: " +
           std::to_string(multipart.size()) + "\r\n\r\n" + multipart},
      {"plain text body",
       "POST / HTTP/1.0\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nabcd"},
      {"body without a type", "POST / HTTP/1.0\r\nContent-Length: 4\r\n\r\nabcd"},
      {"another method", "PUT / HTTP/1.0\r\n\r\n"},
      {"no protocol", "GET\r\n\r\n"},
      {"header line without a colon", "GET / HTTP/1.0\r\nHost unit\r\n\r\n"},
      {"argument without a value", "GET /?a HTTP/1.0\r\n\r\n"},
      {"length beyond 64 bits",
       "POST / HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 18446744073709551626\r\n\r\na=1"},
      {"header beyond 50000 bytes",
       "GET / HTTP/1.0\r\nX-Wide: " + std::string(50001, 'w') + "\r\n\r\n"},
      {"form beyond the receive buffer",
       "POST / HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 60000\r\n\r\n" +
           std::string(60000, 'a')},
      {"form beyond its limit",
       "POST / HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 102401\r\n\r\n" +
           std::string(102401, 'a')},
  };
  // A refusal is a closed connection without a single byte. The good request after each one shows
  // that the refusal did not stop the loop or change the page.
  for (const Refused& r : refused) {
    const Answer answer = exchange(r.request);
    EXPECT_TRUE(answer.closed) << r.name;
    EXPECT_EQ(answer.bytes, "") << r.name;
    // Still serving.
    EXPECT_EQ(bodyOf(exchange("GET / HTTP/1.0\r\n\r\n").bytes), page) << "after " << r.name;
  }
}

// Another host on the unit's network (a second namespace) holds 70 heads that come a line
// every 2 s and 300 silent connections during a programming: the page is still served
// to the unit, and those connections are closed within the head's deadline.
TEST_F(StatusServer, ConnectionsOfAnotherHostThatNeverFinishLeaveThePageToTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  steps.addStep("Program flash memory:", "Writing ...");
  start("Studio");
  qntest::UnitNamespace other;
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(qntest::joinHere(1, other, 2));
  qntest::UnitRoot root;
  const std::string result = root.real("/tmp/other_host.txt");
  pid_t pid = -1;
  {
    // The child is started while this thread is in the other namespace. The scope ends with the
    // block, so the page fetches below come from the unit's side again.
    qntest::UnitNamespace::Scope inside(other);
    pid = qntest::spawn({"python3", QN_SOURCE_DIR "/tests/support/other_host.py", "hold",
                         "10.99.0.1", "80", result},
                        root.real("/tmp/other_host.out").c_str(), true);
  }
  ASSERT_GT(pid, 0);
  int status = -1, answered = 0, failed = 0;
  // Each poll fetches the page once and then asks, without blocking, whether the child has ended.
  // The page is thus requested for as long as the other host holds its connections.
  ASSERT_TRUE(qntest::waitUntil(
      "the other host's end",
      [&] {
        const std::string page = curl("http://127.0.0.1/");
        (page.find("Software update status") != std::string::npos ? answered : failed) += 1;
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      60s, 100ms));
  // A fetch that runs into curl's time limit has no page text and counts as failed, so this also
  // rules out long waits.
  EXPECT_EQ(0, failed);
  // Guards against a child that ends early, which would leave too few fetches to prove anything.
  EXPECT_GE(answered, 10);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << root.readFile("/tmp/other_host.out");
  // The script writes how many connections of each kind are still open at its end. Both counts
  // must be 0.
  const std::string lines = root.readFile("/tmp/other_host.txt");
  for (const char* line : {"slow.open=0\n", "silent.open=0\n"})
    EXPECT_NE(std::string::npos, lines.find(line)) << lines;
}

TEST_F(StatusServer, TheTokenStopsTheLoopOnlyFromTheLoopbackAddress) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  start("Studio");
  // Port 80 is taken by the first server, so start must report that it cannot listen. This server
  // is never run.
  QNTvknSwWebthread second(nullptr, "Orvane", &steps);
  EXPECT_EQ(second.start(80, 5, 0), QNNnetError::kTcpCannotListen);

  // The token is built from its given length of 9 bytes, so the cases below can miss it by exactly
  // one byte.
  const std::string token(kSelTermToken, QNVselTermTokenLength);
  ASSERT_EQ(token.size(), 9u);
  // Near misses from the right address: one byte short, one byte too long, the right length with a
  // wrong end, and a single bit changed in the last byte. None of them may end the loop.
  sendFrom("127.0.0.1", token.substr(0, 8));
  sendFrom("127.0.0.1", token + "!");
  sendFrom("127.0.0.1", "SelTerm??");
  std::string near = token;
  near[8] = static_cast<char>(near[8] ^ 1);
  sendFrom("127.0.0.1", near);
  sendFrom("127.0.0.2", token);  // another address of the loopback device
  // Watches for 300 ms, since a wrongly accepted datagram would end the loop only some time after
  // it was sent.
  EXPECT_TRUE(qntest::staysFalse(
      "the loop's end", [&] { return web->isFinished(); }, 300ms));
  QNTsockAddr sender;
  EXPECT_FALSE(web->terminator().isStopped(&sender));
  EXPECT_FALSE(sender.isLoopback());  // remembered, but not the local host
  EXPECT_FALSE(bodyOf(exchange("GET / HTTP/1.0\r\n\r\n").bytes).empty());  // still serving

  EXPECT_EQ(web->terminator().sendToken(0x7F000001), 0);
  web->join();
  EXPECT_TRUE(web->isFinished());
  EXPECT_TRUE(web->terminator().isStopped(&sender));
  EXPECT_TRUE(sender.isLoopback());
  // Port 80 is free again once the loop has ended; the terminator's port stays taken
  // until the server is destroyed, and its bind's code is the start's.
  QNTvknSwWebthread third(nullptr, "Orvane", &steps);
  EXPECT_EQ(third.start(80, 5, 0), QNNnetError::kBindFailed);
  // Destroys the server here, which leaves TearDown without a server to stop.
  web.reset();
}

TEST_F(StatusServer, ABrowserShowsThePage) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  // Comes before the server is started, so a skipped test leaves nothing to stop.
  if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "no chromium";
  steps.addStep("Initialize Webserver:", "Done.");
  steps.addStep("Simulate flash programming:", "In Progress...");
  steps.setPercent(42);
  steps.setRefresh(2);
  start("Studio 1");
  const std::string picture = std::string(QN_BINARY_DIR) + "/test-pictures/renewer-status.png";
  std::filesystem::create_directories(std::string(QN_BINARY_DIR) + "/test-pictures");
  // A picture from an earlier run would otherwise satisfy the check for the file below.
  std::filesystem::remove(picture);
  const std::string profile = std::filesystem::temp_directory_path() / "renewer-chromium-XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a string it can write to.
  std::string folder = profile;
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  int status = -1;
  // The browser gets a fresh profile folder of its own, so that neither settings nor a running
  // instance of the user can affect the picture.
  const std::string output = qntest::commandOutput(
      {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + folder,
       "--window-size=800,600", "--screenshot=" + picture, "http://127.0.0.1/"},
      &status, {}, true);
  // Removed before the checks, because a failing ASSERT would leave the test and the folder
  // behind.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 0) << output;
  ASSERT_TRUE(std::filesystem::exists(picture)) << output;
  // Only a lower bound, to catch an empty or cut-off file. What the picture shows is not compared.
  EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

// Without start and run there is no loop to wait for, so the join must return without a token, and
// the terminator must not report a stop.
TEST(StatusServerIdle, ANeverStartedServerIsJoinedAndDestroyedAtOnce) {
  QNFptinit("PT-Main");
  QNTvknSwState steps;
  QNTvknSwWebthread web(nullptr, "Orvane", &steps);
  web.join();
  EXPECT_FALSE(web.terminator().isStopped());
}

}  // namespace
