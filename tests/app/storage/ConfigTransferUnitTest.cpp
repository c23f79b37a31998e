// The built core and storage in a private network namespace: the configuration export
// and import of message 172 as html asks for them, the files checked and made by
// python3 (xml.etree, base64, zipfile) and by xmllint and unzip.
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/files/QNTwriteSer3buf.h"
#include "app/common/BuddyList.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::Program;
using qntest::readU32;

// Message endpoints: 7 is the one the test attaches as, 4 is where the transfer requests are sent.
// The settings change in SetUp goes to 0 instead, the hub.
constexpr int kHTML = 7;
constexpr int kStorage = 4;
const std::string kRecord = "/flash/conf/dovuvez.conf";
const std::string kInterfaces = "/flash/conf/interfaces";
const std::string kBook = "/flash/conf/buddies2.conf";
const std::string kLog = "/var/log/storage.out";

// On flash before storage starts. It differs from kOtherInterfaces in address and netmask and has
// no gateway line, so a comparison of the whole text tells which of the two is in place.
const char* const kFirstInterfaces =
    "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n"
    "  address 192.168.0.241\n  netmask 255.255.255.0\n";
const char* const kOtherInterfaces =
    "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n"
    "  address 10.1.2.3\n  netmask 255.255.0.0\n  gateway 10.1.0.1\n";

// Runs storage as a separate process against a unit root and plays html towards it. A test sends a
// message 172, waits for a sign that storage has finished (a reply, a notice of refusal or a log
// line), and then compares the files under the root.
class ConfigTransferUnit : public ::testing::Test {
 protected:
  // Outside the private network the test itself runs again inside one.
  void SetUp() override {
    // Outside the private network unit_, storage_ and html_ stay null, so each test body begins
    // with QN_IN_PRIVATE_NETWORK before it touches them.
    if (!qntest::insidePrivateNetwork()) return;
    unit_ = std::make_unique<CoreUnit>();
    unit_->root().writeFile("/etc/network/.keep", "");
    // Must precede the start of storage, which reads this file as it comes up. XmlMadeByPython
    // counts that first read in the log.
    unit_->root().writeFile(kInterfaces, kFirstInterfaces);
    storage_ =
        std::make_unique<Program>(qntest::programPath("storage"),
                                  std::vector<std::string>{"-log", "conso", "-logudp", "127.0.0.1"},
                                  unit_->root().real(kLog));
    // The log line is awaited before html attaches, so no message is sent to a storage that is
    // still starting.
    ASSERT_TRUE(logHolds("Started up."));
    html_ = unit_->attach(kHTML);
    ASSERT_TRUE(html_);
    ASSERT_TRUE(waitFile(kBook) && waitFile(kInterfaces)) << read(kLog);
    // A first start writes no record until a change; an export writes a waiting one first.
    QNTudpClient::TxMsg& change = html_->newMsg();
    // The value 9300 is what the check at offset 224 of the record looks for below.
    change.putU32(15).putU32(24).putU32('u').putU32(9300);
    ASSERT_EQ(change.send(0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the hub passes it on
    // A fatal assertion inside a helper leaves only the helper, so after a failed export the
    // caller goes on. The record is therefore awaited and checked separately.
    exportTo("/tmp/first.xml", 0);
    ASSERT_TRUE(waitFile(kRecord));
    ASSERT_EQ(readU32(read(kRecord), 224), 9300u);
  }

  // Gives up after 500 polls of 20 ms, about 10 s. Only existence is tested, so the file may still
  // be growing when this returns true.
  bool waitFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
      if (::access(real(path).c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the file
    }
    return false;
  }
  // Polls until the log holds text count times.
  bool logHolds(const std::string& text, int count = 1) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
      if (logCount(text) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the log
    }
    return false;
  }
  // Counts plain substrings in the whole log at this moment, without waiting. A check for zero is
  // meaningful only after something has shown that storage is done with the request. A text ending
  // in \n matches only where the log line ends there too.
  int logCount(const std::string& text) {
    const std::string log = unit_->root().readFile(kLog);
    int seen = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++seen;
    return seen;
  }
  // Storage is given paths as seen inside the unit root; system calls and outside tools run by the
  // test need the path on the host, which this returns.
  std::string real(const std::string& path) const { return unit_->root().real(path); }
  std::string read(const std::string& path) const { return unit_->root().readFile(path); }
  // Returns what the script prints, and the check commands print "ok\n" on success. The exit
  // status is dropped, so a failed make command shows up only in the later checks.
  std::string tool(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"/usr/bin/python3", QN_SOURCE_DIR "/tests/app/storage/transfer_tool.py"});
    return qntest::commandOutput(args);
  }
  // The exit status of a tool; its output and errors are not wanted.
  int run(const std::vector<std::string>& argv) {
    // Starts at -1 so that a status that was never filled in cannot pass for success.
    int status = -1;
    qntest::commandOutput(argv, &status, {}, true);
    return status;
  }

  // Sends {172, path, operation} and, when flags is not negative, the flags as a fourth field.
  // Operations 0 and 2 export XML and ZIP, 1 and 3 import them. The wider signed type keeps "no
  // flags" apart from flags 0, which is sent and selects no part.
  void transfer(const std::string& path, uint32_t operation, int64_t flags = -1) {
    QNTudpClient::TxMsg& msg = html_->newMsg();
    msg.putU32(172).putString(path.c_str()).putU32(operation);
    if (flags >= 0) msg.putU32(static_cast<uint32_t>(flags));
    msg.send(kStorage);
  }
  // An export and its reply {172, path, operation + 1}.
  void exportTo(const std::string& path, uint32_t operation) {
    // The reply only says that the request is finished: exports that fail or are refused are
    // answered in the same form. Success has to be read from the file.
    transfer(path, operation);
    // Other messages may arrive first, so up to 20 are read and those that are not 172 are
    // dropped, a notice of refusal among them.
    for (int i = 0; i < 20; ++i) {
      const std::string reply = nextMessage(*html_, 1000);
      if (reply.size() >= 4 && readU32(reply) == 172) {
        // Four bytes of type, the path with its closing zero, four bytes of operation. For
        // "/tmp/first.xml" with 14 characters that is 23 bytes, with the operation at offset 19.
        ASSERT_EQ(reply.size(), 4 + path.size() + 1 + 4);
        EXPECT_EQ(std::string(reply.c_str() + 4), path);
        EXPECT_EQ(readU32(reply, 4 + path.size() + 1), operation + 1);
        return;
      }
    }
    FAIL() << "no reply to the export of " << path;
  }
  // A record of the version from the factory settings with the fields changed, by the
  // python3 model of the record.
  std::string record(uint32_t version, const std::string& fields) {
    std::vector<std::string> args = {"/usr/bin/python3",
                                     QN_SOURCE_DIR "/tests/app/storage/record_model.py", "make",
                                     real("/tmp/record.bin"), std::to_string(version)};
    std::istringstream pairs(fields);
    for (std::string pair; pairs >> pair;) args.push_back(pair);
    EXPECT_EQ(run(args), 0);
    return read("/tmp/record.bin");
  }
  // The notice {40, text, code, time} that a refused import sends to html: text and code.
  std::pair<std::string, int> refusal() {
    for (int i = 0; i < 50; ++i) {
      const std::string m = nextMessage(*html_, 1000);
      if (m.size() < 4 || readU32(m) != 40) continue;
      const std::string text(m.c_str() + 4);
      // The last 8 bytes are the time, which is counted in the length but not compared.
      EXPECT_EQ(m.size(), 4 + text.size() + 1 + 4 + 8);
      return {text, static_cast<int>(readU32(m, 4 + text.size() + 1))};
    }
    ADD_FAILURE() << "no notice of a refused import";
    // The code is 0 here, and real refusals carry negative codes, so the caller's comparison fails
    // as well.
    return {};
  }
  // A file with the given bytes at a unit path, outside the unit's own files.
  void put(const std::string& path, const std::string& bytes) {
    unit_->root().writeFile(path, bytes);
  }
  // Builds n entries, "peer0" to "peer<n-1>", with the program's own list and writer. The same n
  // gives the same bytes, which lets a test call this once for the input and again for the
  // expected file.
  std::string phonebookOf(int n) {
    BuddyList list;
    for (int i = 0; i < n; ++i) {
      Buddy b;
      b.setRvcp(("peer" + std::to_string(i)).c_str(), "grp");
      b.setGroupPassword("pw");
      b.nickname = ("Peer " + std::to_string(i)).c_str();
      list.add(b);
    }
    QNTbyteArray bytes;
    QNTwriteSer3buf out(bytes);
    list.writeSerial3(out);
    // Built with an explicit length because the serialized list is binary and may contain zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<size_t>(bytes.length()));
  }

  // Members are destroyed in reverse order: html_ first, then the storage process, and last the
  // unit whose root holds that process's log and files.
  std::unique_ptr<CoreUnit> unit_;
  std::unique_ptr<Program> storage_;
  std::unique_ptr<QNTudpClient> html_;
};

TEST_F(ConfigTransferUnit, XmlExportAsOtherToolsReadItAndBackByteForByte) {
  QN_IN_PRIVATE_NETWORK();
  // An earlier file at the export's name must be replaced completely, with nothing of it left in
  // the new one.
  put("/tmp/export.xml", "stale export");
  exportTo("/tmp/export.xml", 0);
  EXPECT_EQ(run({"xmllint", "--noout", real("/tmp/export.xml")}), 0);
  EXPECT_EQ(
      tool({"check-xml", real("/tmp/export.xml"), real(kRecord), real(kInterfaces), real(kBook)}),
      "ok\n");
  // Each part decoded by coreutils base64 is its file.
  const std::string xml = read("/tmp/export.xml");
  // Searching backwards from position 0 can only match at the very start, so this is a test for
  // the file's beginning, its CRLF line ends included.
  EXPECT_EQ(xml.rfind("<configuration>\r\n  <global description=\"SysConfigV1\">\r\n", 0), 0u);
  // The searched text is 15 characters long: 11 for the name, 2 for the quote and bracket, 2 for
  // CRLF. What follows is the first base64 line.
  const std::string book = xml.substr(xml.find("BuddyListV1\">\r\n") + 15);
  put("/tmp/book.b64", book.substr(0, book.find("  </global>")));
  // The carriage returns are removed first because base64 -d does not accept them. The status of
  // the pipeline is that of cmp, so 0 means the decoded bytes equal the phonebook file.
  EXPECT_EQ(run({"sh", "-c", "tr -d '\\r' < \"$1\" | base64 -d | cmp - \"$2\"", "sh",
                 real("/tmp/book.b64"), real(kBook)}),
            0);

  // Other files on flash, then the export imported again: the three files as they were.
  const std::string record = read(kRecord), interfaces = read(kInterfaces), phonebook = read(kBook);
  // The record is left alone and only these two files are changed, so their return to the saved
  // text shows that the import wrote them.
  put(kInterfaces, kOtherInterfaces);
  put(kBook, phonebookOf(3));
  transfer("/tmp/export.xml", 1);
  ASSERT_TRUE(logHolds("Config-UPD: Apply for - buddies - system - network"));
  // Logged after the apply line, so the files are compared only once this has appeared.
  ASSERT_TRUE(logHolds("Config-UPD: Config changed: Re-int & send sysvar update"));
  EXPECT_EQ(read(kRecord), record);
  EXPECT_EQ(read(kInterfaces), interfaces);
  EXPECT_EQ(read(kBook), phonebook);
  // An applied import removes the uploaded file.
  EXPECT_NE(::access(real("/tmp/export.xml").c_str(), F_OK), 0);
}

TEST_F(ConfigTransferUnit, XmlMadeByPython) {
  QN_IN_PRIVATE_NETWORK();
  // Line feeds only, 76-column base64 lines, the phonebook first.
  put("/tmp/net", kOtherInterfaces);
  put("/tmp/book", phonebookOf(4));
  // The part named Unknown is passed over without an error: the apply line below lists buddies and
  // network and nothing else.
  tool({"make-xml", real("/tmp/in.xml"), "BuddyListV1=" + real("/tmp/book"),
        "NetworkV1=" + real("/tmp/net"), "Unknown=" + real("/tmp/net")});
  transfer("/tmp/in.xml", 1);
  ASSERT_TRUE(logHolds("Config-UPD: Apply for - buddies - network"));
  ASSERT_TRUE(logHolds("Config-UPD: Config changed"));
  EXPECT_EQ(read(kInterfaces), kOtherInterfaces);
  EXPECT_EQ(read(kBook), phonebookOf(4));
  // Storage read the file once at its start and has to read it again after the import, hence 2.
  EXPECT_TRUE(logHolds("Ethernet config read from /flash/conf/interfaces", 2));

  // An older record of its version's length is written as it stands and read back
  // migrated.
  put("/tmp/v30", record(30, "DEVNAME=Older HTTPPORT=8080").substr(0, 843));
  tool({"make-xml", real("/tmp/in.xml"), "SysConfigV1=" + real("/tmp/v30")});
  transfer("/tmp/in.xml", 1);
  ASSERT_TRUE(logHolds("Config-UPD: Apply for - system"));
  // The first import of this test already logged this line once, so the second one needs a count
  // of 2.
  ASSERT_TRUE(logHolds("Config-UPD: Config changed", 2));
  EXPECT_TRUE(logHolds("dovuvez.conf version change: V30 -> V37"));
  // The V30 bytes are on flash unchanged at this point; the migration to V37 has happened only in
  // what storage holds in memory.
  EXPECT_EQ(read(kRecord), read("/tmp/v30"));
  exportTo("/tmp/after.xml", 0);
  EXPECT_EQ(
      tool({"check-xml", real("/tmp/after.xml"), real(kRecord), real(kInterfaces), real(kBook)}),
      "ok\n");
  // Reasons for refusing a record begin with the file name and a colon. None may have been logged,
  // either for the V30 import or for the exports.
  EXPECT_EQ(logCount("Config-UPD: dovuvez.conf: "), 0);
}

// Each case is valid except for one part. The cases that pair a good record with a bad later part
// show that all parts are checked before the first is written: the record must stay as it was too.
TEST_F(ConfigTransferUnit, ImportsTheReadersWouldNotTakeAreRefusedWhole) {
  QN_IN_PRIVATE_NETWORK();
  const std::string record0 = read(kRecord), interfaces = read(kInterfaces), book = read(kBook);
  const std::string good = record(37, "DEVNAME=Imported");
  std::string noNetmask = kOtherInterfaces;
  // Cuts from the start of the netmask line to the start of the gateway line, so exactly one line
  // goes and the address and gateway stay.
  noNetmask.erase(noNetmask.find("  netmask"),
                  noNetmask.find("  gateway") - noNetmask.find("  netmask"));
  // An empty part is left out of the XML altogether. A code of 0 means that any negative code will
  // do, and reason is only the beginning of the expected text.
  struct Case {
    const char* what;
    std::string system, network, phonebook;
    int code;
    const char* reason;
  };
  // The lengths sit right at the limits: a V37 record must have exactly 920 bytes, so 919 and 921
  // both fail, while a V20 record may have 808 to 920 and is cut to 800. The binary strings are
  // given with their length because they contain zero bytes, at which a plain literal would end.
  const Case cases[] = {
      {"8-byte record", good.substr(0, 8), "", "", -8604,
       "dovuvez.conf: 8 bytes, a V37 record has 920"},
      {"record one byte short", good.substr(0, 919), "", "", -8604,
       "dovuvez.conf: 919 bytes, a V37 record has 920"},
      {"record too long", good + "x", "", "", -8604,
       "dovuvez.conf: 921 bytes, a V37 record has 920"},
      {"short V20 record", record(20, "").substr(0, 800), "", "", -8604,
       "dovuvez.conf: 800 bytes, a V20 record has 808 to 920"},
      {"unknown version", record(5, ""), "", "", -8604,
       "dovuvez.conf: record version 5 is not known"},
      {"version 101", record(101, ""), "", "", -8604,
       "dovuvez.conf: record version 101 is not known"},
      {"HTTP port 0", record(37, "HTTPPORT=0"), "", "", -8604,
       "dovuvez.conf: HTTP port 0 is outside 1..65535"},
      {"time zone of a year", record(37, "TIMEZONE=30000"), "", "", -8604,
       "dovuvez.conf: time zone 30000 is outside -1440..1440"},
      {"multicast TTL 0", record(37, "MCASTTTL=0"), "", "", -8604,
       "dovuvez.conf: multicast TTL 0 is outside 1..255"},
      {"coding mode 14", record(37, "sENCMODE=14"), "", "", -8604,
       "dovuvez.conf: encoder mode 14 is outside 0..13"},
      {"good record, binary network part", good, std::string("auto\0\x01\x02", 7), "", -8605,
       "interfaces: not a text file"},
      {"good record, static eth0 without netmask", good, noNetmask, "", -8605,
       "interfaces: settings the reader refuses, error -2"},
      {"good record, no eth0 at all", good, "auto lo\niface lo inet loopback\n", "", -8605,
       "interfaces: no settings for eth0"},
      {"good parts, phonebook item of a negative length", good, kOtherInterfaces,
       phonebookOf(2) + std::string("\xff\xff\xff\xff\x01\0\0\0", 8), 0,
       "Cannot read buddy list, error "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"make-xml", real("/tmp/in.xml")};
    // The first element names the tuple type and the other two are converted to it. The parts are
    // held by pointer so that they are not copied.
    for (const auto& [desc, bytes, at] : {std::tuple{"SysConfigV1", &c.system, "/tmp/s"},
                                          {"NetworkV1", &c.network, "/tmp/n"},
                                          {"BuddyListV1", &c.phonebook, "/tmp/b"}}) {
      if (bytes->empty()) continue;
      put(at, *bytes);
      args.push_back(std::string(desc) + "=" + real(at));
    }
    tool(args);
    // Taken before the request, so that the check below proves exactly one new log line for this
    // import.
    const int before = logCount(c.reason);
    transfer("/tmp/in.xml", 1);
    const auto [text, code] = refusal();
    // Only the beginning is compared, as the phonebook reason ends in "error " and a number
    // follows it.
    EXPECT_EQ(text.rfind(std::string("Configuration not imported:\n") + c.reason, 0), 0u) << text;
    // The phonebook reader's own code, whichever it is.
    EXPECT_EQ(c.code != 0 ? code : 0, c.code);
    EXPECT_LT(code, 0);
    EXPECT_EQ(logCount(c.reason), before + 1);
    EXPECT_EQ(read(kRecord), record0);
    EXPECT_EQ(read(kInterfaces), interfaces);
    EXPECT_EQ(read(kBook), book);
  }
  // The same record part in an archive is refused the same way.
  put("/tmp/s", good.substr(0, 8));
  put("/tmp/n", kOtherInterfaces);
  tool({"make-zip", real("/tmp/in.zip"), "dovuvez.conf=" + real("/tmp/s"),
        "interfaces=" + real("/tmp/n")});
  // Flags 6 are 2 for the record plus 4 for the network file. The network file is good, but the
  // bad record keeps it out as well.
  transfer("/tmp/in.zip", 3, 6);
  EXPECT_EQ(refusal(),
            std::pair(std::string("Configuration not imported:\ndovuvez.conf: 8 bytes, a "
                                  "V37 record has 920"),
                      -8604));
  EXPECT_EQ(logCount("Config-UPD: Apply for"), 0);
  EXPECT_EQ(read(kRecord), record0);
  EXPECT_EQ(read(kInterfaces), interfaces);
}

TEST_F(ConfigTransferUnit, ZipMembersThatAreLinksAreNeverApplied) {
  QN_IN_PRIVATE_NETWORK();
  const std::string record0 = read(kRecord), interfaces = read(kInterfaces);
  // A link member whose bytes are a good record: the link alone refuses it.
  put("/tmp/s", record(37, "DEVNAME=ByLink"));
  // The @ after the member name makes the script mark the member as a link.
  tool({"make-zip", real("/tmp/py.zip"), "dovuvez.conf@=" + real("/tmp/s")});
  transfer("/tmp/py.zip", 3, 2);
  EXPECT_EQ(refusal(), std::pair(std::string("Configuration not imported:\ndovuvez.conf is a "
                                             "symbolic link"),
                                 -8606));
  EXPECT_TRUE(logHolds("Config-ZIP: dovuvez.conf is a symbolic link"));
  // zip -y stores a real link as one; a member that is not asked for does not matter.
  ASSERT_EQ(::mkdir(real("/tmp/z").c_str(), 0755), 0);
  // The link leads to the record on flash, so following it would bring in that file's contents as
  // the network settings.
  ASSERT_EQ(::symlink(real(kRecord).c_str(), real("/tmp/z/interfaces").c_str()), 0);
  put("/tmp/z/dovuvez.conf", record(37, "DEVNAME=Plain"));
  // With -j the members are stored without their folders, so they carry the plain names that the
  // import looks for.
  ASSERT_EQ(run({"zip", "-q", "-j", "-y", real("/tmp/zy.zip"), real("/tmp/z/dovuvez.conf"),
                 real("/tmp/z/interfaces")}),
            0);
  // Both members are asked for. The record is a good one, yet the link beside it refuses the whole
  // archive.
  transfer("/tmp/zy.zip", 3, 6);
  EXPECT_EQ(refusal().second, -8606);
  EXPECT_TRUE(logHolds("Config-ZIP: interfaces is a symbolic link"));
  // These checks have to come before the last import, which does change the record and log an
  // apply line.
  EXPECT_EQ(read(kRecord), record0);
  EXPECT_EQ(read(kInterfaces), interfaces);
  EXPECT_EQ(logCount("Config-UPD: Apply for"), 0);
  // The refused archive is still in place and is used again. Flags 2 ask for the record alone, so
  // the link is never reached and the import succeeds.
  transfer("/tmp/zy.zip", 3, 2);
  ASSERT_TRUE(logHolds("Config-UPD: Apply for - system"));
  ASSERT_TRUE(logHolds("Config-UPD: Config changed"));
  EXPECT_EQ(read(kRecord), read("/tmp/z/dovuvez.conf"));
}

TEST_F(ConfigTransferUnit, XmlImportHasTheZipImportsLimit) {
  QN_IN_PRIVATE_NETWORK();
  const std::string record0 = read(kRecord), book = read(kBook);
  // Beyond what three parts of the largest member take: refused by its size alone,
  // the upload removed.
  const std::string head = "<configuration>\r\n  <global description=\"BuddyListV1\">\r\n";
  const std::string tail = "\r\n  </global>\r\n</configuration>\r\n";
  // The largest member of 1048576 bytes gives 1398104 base64 characters. In lines of 80, each 82
  // bytes with CRLF, that is 17476 full lines and a rest, 1433114 bytes. Three such parts and 4096
  // bytes for the frame make 4303438.
  constexpr size_t kLimit = 3 * ((1048576 + 2) / 3 * 4 / 80 * 82 + 82) + 4096;
  // The filler brings the file to one byte above the limit. The letter A is valid base64 and the
  // frame is complete, so nothing but the size can be the cause of the refusal.
  put("/tmp/big.xml", head + std::string(kLimit + 1 - head.size() - tail.size(), 'A') + tail);
  transfer("/tmp/big.xml", 1);
  EXPECT_EQ(refusal(),
            std::pair("Configuration not imported:\nfile of " + std::to_string(kLimit + 1) +
                          " bytes is too large (at most " + std::to_string(kLimit) + ")",
                      -8603));
  EXPECT_NE(::access(real("/tmp/big.xml").c_str(), F_OK), 0);
  // No format error was logged, so the size is judged without parsing the file.
  EXPECT_EQ(logCount("Config-XML: XML format error"), 0);
  // Within the file limit, one part above the member limit.
  put("/tmp/large", std::string((1u << 20) + 1, 'p'));
  // One byte above the member limit. Encoded it is roughly 1.4 MB, well below the file limit, so
  // this reaches the second check.
  tool({"make-xml", real("/tmp/in.xml"), "BuddyListV1=" + real("/tmp/large")});
  transfer("/tmp/in.xml", 1);
  EXPECT_EQ(refusal(), std::pair(std::string("Configuration not imported:\na part is larger "
                                             "than 1048576 bytes"),
                                 -8603));
  EXPECT_EQ(read(kRecord), record0);
  EXPECT_EQ(read(kBook), book);
  EXPECT_EQ(logCount("Config-UPD: Apply for"), 0);
}

TEST_F(ConfigTransferUnit, XmlFormatErrorsApplyNothing) {
  QN_IN_PRIVATE_NETWORK();
  const std::string interfaces = read(kInterfaces);
  struct Case {
    const char* text;
    const char* line;
  };
  // In turn: an XML declaration before the root, a wrong root element, characters outside base64,
  // a file that ends within a closing tag, and an element other than global.
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<configuration>\n</configuration>\n",
       "Config-XML: XML format error"},
      {"<config>\n</config>\n", "Config-XML: XML format error"},
      {"<configuration>\n  <global description=\"NetworkV1\">\nYXV0by@@\n  "
       "</global>\n</configuration>\n",
       "Config-XML: Base64 encoding error"},
      {"<configuration>\n  <global description=\"NetworkV1\">\nYXV0bw==\n  </glo",
       "Config-XML: XML format error"},
      {"<configuration>\n  <other description=\"NetworkV1\">\nYXV0bw==\n  "
       "</other>\n</configuration>\n",
       "Config-XML: XML format error"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same line, so each waits for one more than was there before.
    const int before = logCount(c.line);
    put("/tmp/bad.xml", c.text);
    transfer("/tmp/bad.xml", 1);
    EXPECT_TRUE(logHolds(c.line, before + 1)) << c.text;
    EXPECT_NE(::access(real("/tmp/bad.xml").c_str(), F_OK), 0) << c.text;
  }
  EXPECT_EQ(read(kInterfaces), interfaces);
  // Checked before the empty frame is sent, because that import does log an apply line.
  EXPECT_EQ(logCount("Config-UPD: Apply for"), 0);
  // Nothing but the frame: the apply line alone.
  put("/tmp/empty.xml", "<configuration>\r\n</configuration>\r\n");
  transfer("/tmp/empty.xml", 1);
  // The line end right after "for" shows that no part was named.
  EXPECT_TRUE(logHolds("Config-UPD: Apply for\n"));
  EXPECT_EQ(logCount("Config-UPD: Config changed"), 0);
}

TEST_F(ConfigTransferUnit, ZipExportAndImportsByFlags) {
  QN_IN_PRIVATE_NETWORK();
  put("/tmp/export.zip", "stale export");
  exportTo("/tmp/export.zip", 2);
  EXPECT_EQ(run({"unzip", "-t", real("/tmp/export.zip")}), 0);
  EXPECT_EQ(tool({"check-zip", real("/tmp/export.zip"), "dovuvez.conf=" + real(kRecord),
                  "interfaces=" + real(kInterfaces), "buddies2.conf=" + real(kBook)}),
            "ok\n");

  const std::string record = read(kRecord), interfaces = read(kInterfaces), phonebook = read(kBook);
  put("/tmp/net", kOtherInterfaces);
  put("/tmp/book", phonebookOf(2));
  struct Case {
    uint32_t flags;
    const char* line;
  };
  // Bit 1 stands for the phonebook, 2 for the record and 4 for the network file. The closing \n
  // keeps the line for flags 1 from matching the one for flags 7, which also begins with buddies.
  const Case cases[] = {{0, "Config-UPD: Apply for\n"},
                        {2, "Config-UPD: Apply for - system\n"},
                        {1, "Config-UPD: Apply for - buddies\n"},
                        {4, "Config-UPD: Apply for - network\n"},
                        {7, "Config-UPD: Apply for - buddies - system - network\n"}};
  for (const Case& c : cases) {
    // Each round starts from the original files, so a part that was not selected can be recognised
    // by its old contents.
    put(kInterfaces, interfaces);
    put(kBook, phonebook);
    // Made anew in every round because an applied import removes the archive. Its record member is
    // the current record, so the record stays equal whether or not it is selected.
    tool({"make-zip", real("/tmp/in.zip"), "dovuvez.conf=" + real(kRecord),
          "interfaces=" + real("/tmp/net"), "buddies2.conf=" + real("/tmp/book")});
    const int before = logCount(c.line);
    transfer("/tmp/in.zip", 3, c.flags);
    ASSERT_TRUE(logHolds(c.line, before + 1)) << c.flags;
    ASSERT_TRUE(
        logHolds("Config-ZIP: Accept file /tmp/in.zip, flags = " + std::to_string(c.flags)));
    // The apply line is logged before the archive is removed, so the removal gets up to 100 polls
    // of 20 ms, about 2 s.
    for (int i = 0; i < 100 && ::access(real("/tmp/in.zip").c_str(), F_OK) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the archive goes once applied
    EXPECT_NE(::access(real("/tmp/in.zip").c_str(), F_OK), 0) << c.flags;
    EXPECT_EQ(read(kInterfaces), (c.flags & 4) ? std::string(kOtherInterfaces) : interfaces)
        << c.flags;
    EXPECT_EQ(read(kBook), (c.flags & 1) ? phonebookOf(2) : phonebook) << c.flags;
    EXPECT_EQ(read(kRecord), record);
  }
}

TEST_F(ConfigTransferUnit, ZipImportRefusesDamagedAndHugeMembers) {
  QN_IN_PRIVATE_NETWORK();
  const std::string interfaces = read(kInterfaces);
  // A member whose data no longer matches its CRC.
  put("/tmp/net", kOtherInterfaces);
  tool({"make-zip", real("/tmp/crc.zip"), "interfaces=" + real("/tmp/net")});
  std::string zip = read("/tmp/crc.zip");
  // The CRC is stored twice, at offset 14 of the local header and at offset 16 of the central
  // directory entry. Both get the same change, so they agree with each other and only the data
  // contradicts them.
  zip[14] = static_cast<char>(zip[14] ^ 0x55);  // the local header's CRC
  const size_t central = zip.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  zip[central + 16] = static_cast<char>(zip[central + 16] ^ 0x55);
  put("/tmp/crc.zip", zip);
  transfer("/tmp/crc.zip", 3, 4);
  EXPECT_TRUE(logHolds("Config-ZIP: ZIP extract error -8244"));
  // A member of 8 MiB of zeros, far above any configuration file.
  put("/tmp/zeros", std::string(8u << 20, '\0'));
  tool({"make-zip", real("/tmp/huge.zip"), "interfaces=" + real("/tmp/zeros")});
  transfer("/tmp/huge.zip", 3, 4);
  EXPECT_TRUE(logHolds("Config-ZIP: ZIP extract error -8238"));
  // Not an archive at all: removed.
  put("/tmp/junk.zip", "not an archive");
  transfer("/tmp/junk.zip", 3, 7);
  EXPECT_TRUE(logHolds("Config-ZIP: Cannot open ZIP archive, error"));
  EXPECT_NE(::access(real("/tmp/junk.zip").c_str(), F_OK), 0);
  // A member missing: an extract error, the archive kept.
  transfer("/tmp/crc.zip", 3, 1);
  EXPECT_TRUE(logHolds("Config-ZIP: ZIP extract error -8239"));
  EXPECT_EQ(::access(real("/tmp/crc.zip").c_str(), F_OK), 0);
  EXPECT_EQ(::access(real("/tmp/huge.zip").c_str(), F_OK), 0);
  // Checked at the end for all imports of this test together.
  EXPECT_EQ(read(kInterfaces), interfaces);
  EXPECT_EQ(logCount("Config-UPD: Apply for"), 0);
}

TEST_F(ConfigTransferUnit, FailedExportsLeaveNoFileAndPathsOutsideTmpAreRefused) {
  QN_IN_PRIVATE_NETWORK();
  const std::string interfaces = read(kInterfaces);
  // A file outside /tmp is neither written nor read nor removed.
  put("/flash/conf/keep.xml", "keep");
  // The exports are refused, yet each gets its reply, otherwise exportTo would fail here.
  for (uint32_t op : {0u, 2u}) exportTo("/flash/conf/keep.xml", op);
  exportTo("/tmp/../flash/conf/keep.xml", 0);
  transfer("/flash/conf/keep.xml", 1);
  transfer("/tmp/sub/../../flash/conf/keep.xml", 3, 7);
  // Two direct exports, one export through "..", one XML import and one ZIP import make 5. The
  // paths that begin with /tmp/ but lead out of it count too.
  EXPECT_TRUE(logHolds("is not a file in /tmp", 5));
  EXPECT_EQ(read("/flash/conf/keep.xml"), "keep");

  // A link at the export's name is replaced, never written through.
  ASSERT_EQ(::symlink(real("/flash/conf/keep.xml").c_str(), real("/tmp/link.xml").c_str()), 0);
  exportTo("/tmp/link.xml", 0);
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and report a regular file in either
  // case.
  ASSERT_EQ(::lstat(real("/tmp/link.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read("/flash/conf/keep.xml"), "keep");
  // A link is not imported.
  ASSERT_EQ(::symlink(real("/tmp/link.xml").c_str(), real("/tmp/link2.xml").c_str()), 0);
  transfer("/tmp/link2.xml", 1);
  EXPECT_TRUE(logHolds("Config-XML: Cannot open /tmp/link2.xml"));

  // Without the interfaces file the exports fail: the stale files at their names go.
  ::unlink(real(kInterfaces).c_str());
  put("/tmp/old.xml", "an earlier export");
  put("/tmp/old.zip", "an earlier export");
  exportTo("/tmp/old.xml", 0);
  exportTo("/tmp/old.zip", 2);
  // The exports replied but produced nothing, and the earlier files are gone, so an old export
  // cannot be taken for a new one.
  EXPECT_NE(::access(real("/tmp/old.xml").c_str(), F_OK), 0);
  EXPECT_NE(::access(real("/tmp/old.zip").c_str(), F_OK), 0);
  // Without the phonebook the XML export still succeeds, without its part.
  put(kInterfaces, interfaces);
  ::unlink(real(kBook).c_str());
  exportTo("/tmp/nobook.xml", 0);
  // The phonebook is not passed to the check because its part is expected to be absent.
  EXPECT_EQ(tool({"check-xml", real("/tmp/nobook.xml"), real(kRecord), real(kInterfaces)}), "ok\n");
}

TEST_F(ConfigTransferUnit, InterfacesFileReplacedOnlyWhenComplete) {
  QN_IN_PRIVATE_NETWORK();
  const std::string interfaces = read(kInterfaces);
  // The temporary file cannot be made: the flash file stays whole.
  ASSERT_EQ(::mkdir(real(kInterfaces + ".tmp").c_str(), 0755), 0);
  put("/tmp/net", kOtherInterfaces);
  tool({"make-xml", real("/tmp/in.xml"), "NetworkV1=" + real("/tmp/net")});
  transfer("/tmp/in.xml", 1);
  // This line announces the import and comes before the write, so it appears although the write
  // then fails.
  ASSERT_TRUE(logHolds("Config-UPD: Apply for - network"));
  EXPECT_TRUE(logHolds("Cannot write /flash/conf/interfaces"));
  EXPECT_EQ(read(kInterfaces), interfaces);
  ::rmdir(real(kInterfaces + ".tmp").c_str());
}

}  // namespace
