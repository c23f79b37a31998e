// Where the parts of an upload go and what the software page answers, with the web
// application in-process: the targets by path, content type, part name and part order,
// the file names and their counter, a request without the password, the refusals of an
// update archive, the hardware check, the downloads' parking and the page itself.
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "WebAppFixture.h"
#include "html/server/SoftwarePage.h"
#include "html/server/Uploads.h"
#include "support/UpdateTestSupport.h"

namespace qntest {
namespace {

// The boundary must match the one written out in part() and kEnd, or the body would not be split
// into its sections.
constexpr const char* kMultipartType = "Content-Type: multipart/form-data; boundary=XyZ\r\n";

// Makes one section with its leading delimiter. Sections can be joined in any number and order,
// and kEnd must follow the last. Each one carries the same file name, even a checkbox, so the
// cases tell the targets apart by part name.
std::string part(const std::string& name, const std::string& value,
                 const std::string& disposition = "form-data") {
  return "--XyZ\r\nContent-Disposition: " + disposition + "; name=\"" + name +
         "\"; filename=\"f.bin\"\r\n\r\n" + value + "\r\n";
}
const std::string kEnd = "--XyZ--\r\n";

class Uploads : public WebAppTest {
 protected:
  // A POST of body with the given Content-Type line, from a peer of its own; a request
  // that fails while it arrives is closed (no header).
  Answer post(const std::string& target, const std::string& type, const std::string& body,
              bool withCredentials = true) {
    // Content-Length is taken from the body, so the request is complete exactly when the whole
    // text has been appended.
    const std::string text = "POST " + target + " HTTP/1.0\r\n" +
                             (withCredentials ? credentials() : "") + type +
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    QNThttpRequest request(&server(), peer());
    (void)request.appendData(text.data(), static_cast<int>(text.size()));
    // The empty answer has none set to false and no header. That differs from a request which was
    // accepted but has no response yet, where readOut() sets none.
    if (!request.isComplete()) return Answer{};
    return readOut(server().getResponse(request));
  }
  QNTsockAddr peer() {
    QNTsockAddr address;
    // The port rises with each call from 40000, so two requests of one case never look like the
    // same connection.
    address.setIPv4(0x7F000001, 40000 + static_cast<uint32_t>(peers_++));
    return address;
  }
  std::string lastLog() { return log_.lastLine().cstr(); }
  // Lists the upload files left in the unit root's /tmp, in whatever order readdir() gives them,
  // so callers look at the number and not at positions. A directory that cannot be opened gives an
  // empty list.
  std::vector<std::string> uploadFiles() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(root_.real("/tmp").c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("upload", 0) == 0) names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }
  int peers_ = 0;
};

TEST(UploadNames, OctalCountersAndTheAttachmentName) {
  EXPECT_EQ(octalFileName("/tmp/upload", 0, ".bin"), "/tmp/upload0.bin");
  EXPECT_EQ(octalFileName("/tmp/upload", 7, ".bin"), "/tmp/upload7.bin");
  // The counter is written in octal without padding: 7 stays 7, 8 becomes 10 and 64 becomes 100.
  EXPECT_EQ(octalFileName("/tmp/upload", 8, ".bin"), "/tmp/upload10.bin");
  EXPECT_EQ(octalFileName("/tmp/config", 64, ".zip"), "/tmp/config100.zip");
  EXPECT_EQ(attachmentSafe("Studio 1"), "Studio 1");
  // A line break would end the header line and a quote would end the quoted file name, so both are
  // dropped, as is the tab. The space in the row above stays.
  EXPECT_EQ(attachmentSafe("A\r\nB\"C\tD"), "ABCD");
  EXPECT_EQ(attachmentSafe(nullptr), "");
}

TEST(UpdateCompatibility, EachRowAtAndAroundItsDate) {
  struct Row {
    int year, month, day, hour, minute;
    HardwareFlags unit;
    const char* refusal;  // the text after the version, empty when accepted
  };
  const HardwareFlags oled{true, false, false}, aes{false, true, false}, cpu{false, false, true};
  // Each limit is tested just before and at its first accepted day: 22 July 2013 at 23:50 is
  // refused for the OLED, 23 July at 0:00 is accepted. AES/EBU has two limits with different
  // texts, so a date in 2014 can still be refused. The last row sets all flags with a date before
  // all limits and must name the OLED.
  const Row rows[] = {
      {2013, 7, 22, 23, 50, oled, "does not support the new frontpanel OLED"},
      {2013, 7, 23, 0, 0, oled, ""},
      {2013, 7, 22, 23, 50, aes, "does not support the AES/EBU feature"},
      {2014, 3, 18, 0, 0, aes, "Please install version V1.9.20 or later."},
      {2014, 3, 19, 0, 0, aes, ""},
      {2014, 3, 18, 0, 0, HardwareFlags{}, ""},
      {2017, 2, 27, 12, 0, cpu, "Please install version below V4.0.0"},
      {2017, 2, 28, 0, 0, cpu, ""},
      {2012, 1, 1, 0, 0, HardwareFlags{true, true, true}, "frontpanel OLED"},
  };
  for (const Row& row : rows) {
    QNTvknSwVersion record;
    // The version is the same in each row, so the differences in outcome come from the date and
    // the hardware flags alone.
    record.version = QNTastr("V1.2.3");
    record.date = QNTpackedDate(row.year, row.month, row.day, row.hour, row.minute);
    const std::string text = hardwareRefusal(record, row.unit);
    SCOPED_TRACE(record.dateText().text());
    if (*row.refusal == '\0') {
      EXPECT_EQ(text, "");
    } else {
      // The fixed opening with the version is checked at position 0, the reason anywhere after it.
      EXPECT_EQ(text.rfind("The uploaded software V1.2.3 is not compatible with this hardware", 0),
                0u)
          << text;
      EXPECT_NE(text.find(row.refusal), std::string::npos) << text;
    }
  }
}

TEST_F(Uploads, EachPathContentTypeNameAndPartOrder) {
  struct Row {
    const char* name;
    const char* target;
    std::string type;
    std::string body;
    const char* inBody;  // null: closed without an answer
    const char* logged;  // the last log line holds it (null: not checked)
  };
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  // The order of parts matters: REBOOT followed by FIRMWARE_BANK is answered, but a part that
  // follows FIRMWARE_BANK or sUPLOADFILE fails the request. The rows share one server, so a failed
  // row must also release its upload, or the next row would find one in progress.
  const Row rows[] = {
      {"update, not multipart", "/update", form, "a=1", nullptr,
       "getPostTarget: /update: Not multipart/form-data"},
      {"update, not form-data", "/update", kMultipartType, part("x", "1", "attachment") + kEnd,
       nullptr, "getPostTarget: /update: Section not form-data (attachment; name=\"x\""},
      {"update, no name", "/update", kMultipartType,
       "--XyZ\r\nContent-Disposition: form-data; name=\"\"\r\n\r\n1\r\n" + kEnd, nullptr,
       "getPostTarget: /update: Has no 'name'"},
      {"update, unknown name", "/update", kMultipartType, part("other", "1") + kEnd,
       "POST with no or invalid content.", "getResponse: /update/ and no POST content"},
      {"REBOOT, then the bank", "/update", kMultipartType,
       part("REBOOT", "1") + part("FIRMWARE_BANK", "1") + kEnd, "Rebooting ...", nullptr},
      {"the bank, then REBOOT", "/update", kMultipartType,
       part("FIRMWARE_BANK", "1") + part("REBOOT", "1") + kEnd, nullptr,
       "getPostTarget: Upload already in progress"},
      {"a part after a file part", "/update", kMultipartType,
       part("sUPLOADFILE", "x") + part("other", "1") + kEnd, nullptr,
       "getPostTarget: Upload already in progress"},
      {"a file that is no archive", "/update", kMultipartType, part("FIRMWARE", "junk") + kEnd,
       "The uploaded file is not an update archive (error ", nullptr},
      {"config.xml, multipart", "/config.xml", kMultipartType, part("f", "x") + kEnd, nullptr,
       "getPostTarget: /config.xml: Wrong content type 15"},
      {"putSettings, the boxes only", "/putSettings", kMultipartType,
       part("buddylist", "on") + part("system", "on") + kEnd, "POST has produced no upload file.",
       "getResponse: no POST file"},
      {"putSettings, unknown name", "/putSettings", kMultipartType, part("what", "on") + kEnd,
       nullptr, nullptr},
      {"unknown page", "/other", kMultipartType, part("f", "x") + kEnd, nullptr,
       "getPostTarget: Unknown page requested: /other"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Answer answer = post(row.target, row.type, row.body);
    // A null inBody expects the request to fail while it arrives; the empty header is what post()
    // returns then.
    if (row.inBody == nullptr) {
      EXPECT_EQ(answer.header, "");
    } else {
      EXPECT_NE(answer.body.find(row.inBody), std::string::npos) << answer.body;
    }
    if (row.logged != nullptr) {
      // Just the last line is compared, so the expected message has to be the final one logged for
      // the request.
      EXPECT_NE(lastLog().find(row.logged), std::string::npos) << lastLog();
    }
    // Whatever the outcome, no row may leave its file behind, including those that fail after a
    // file part was begun.
    EXPECT_TRUE(uploadFiles().empty());
  }
  // The restore in the page's order: the file kept for storage, the browser sent on.
  const Answer restore =
      post("/putSettings", kMultipartType,
           part("system", "on") + part("network", "on") + part("zipfn", "PK") + kEnd);
  EXPECT_EQ(restore.header.rfind("HTTP/1.0 303 See Other\r\n", 0), 0u) << restore.header;
  EXPECT_NE(restore.header.find("Location: /update\r\n"), std::string::npos);
  // Here the file must outlive the request, unlike in the rows above. The checkboxes come before
  // zipfn because a part after the file would be refused.
  EXPECT_EQ(uploadFiles().size(), 1u);
}

TEST_F(Uploads, TheNinthUploadFileIsUpload10) {
  QNThttpRequest request(&server(), peer());
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) {
    // The caller owns the file and deletes it before asking for the next. The names keep counting
    // all the same, so the ninth, number 8, is upload10 and a freed name is not handed out again.
    R7postFile* file = server().uploads().makePostFile(request);
    ASSERT_NE(file, nullptr);
    names.push_back(file->fileName());
    delete file;
  }
  EXPECT_EQ(names.front(), "/tmp/upload0.bin");
  EXPECT_EQ(names[7], "/tmp/upload7.bin");
  EXPECT_EQ(names.back(), "/tmp/upload10.bin");
  // A link planted at the next name is never written through: the link goes and the
  // upload file is made anew in its place.
  root_.writeFile("/tmp/victim", "keep");
  // Nine names have been used, so the next number is 9, which is 11 in octal. The link has to sit
  // at exactly that name for the case to test anything.
  ASSERT_EQ(::symlink(root_.real("/tmp/victim").c_str(), root_.real("/tmp/upload11.bin").c_str()),
            0);
  R7postFile* file = server().uploads().makePostFile(request);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->fileName(), "/tmp/upload11.bin");
  struct stat made {};
  // lstat() looks at the name itself. stat() would follow a link that was still there and report
  // the regular file behind it, so the check would pass wrongly.
  ASSERT_EQ(::lstat(root_.real("/tmp/upload11.bin").c_str(), &made), 0);
  EXPECT_TRUE(S_ISREG(made.st_mode));
  delete file;
  EXPECT_EQ(lastLog().find("makePostFile: Cannot open the file we just made?"), std::string::npos);
  EXPECT_EQ(root_.readFile("/tmp/victim"), "keep");
}

TEST_F(Uploads, WithoutThePasswordNothingIsStoredOrHeld) {
  const std::string body = part("sUPLOADFILE", std::string(5000, 'x')) + kEnd;
  const std::string head = std::string("POST /update HTTP/1.0\r\n") + kMultipartType +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  QNThttpRequest anonymous(&server(), peer());
  // The body holds 5000 bytes of file data plus its section header, so cutting it at 3000 stops
  // inside the file part, after its name has been read.
  const std::string first = head + body.substr(0, 3000);
  ASSERT_EQ(anonymous.appendData(first.data(), static_cast<int>(first.size())),
            QNThttpRequest::kReceivingBody);
  EXPECT_TRUE(uploadFiles().empty());
  // The slot is free for a real upload meanwhile.
  const Answer real = post("/update", kMultipartType, part("FIRMWARE", "junk") + kEnd);
  EXPECT_NE(real.body.find("not an update archive"), std::string::npos);
  // The count is taken after the real upload, so the comparison at the end covers just the rest of
  // the anonymous request.
  const uint32_t count = server().uploads().uploadCount();
  const std::string rest = body.substr(3000);
  // The unauthorised body is still read to its end, and the 401 is given as the response to the
  // complete request.
  ASSERT_EQ(anonymous.appendData(rest.data(), static_cast<int>(rest.size())),
            QNThttpRequest::kCompleteWithBody);
  const Answer answer = readOut(server().getResponse(anonymous));
  EXPECT_EQ(answer.header.rfind("HTTP/1.0 401 ", 0), 0u) << answer.header;
  EXPECT_TRUE(uploadFiles().empty());
  EXPECT_EQ(server().uploads().uploadCount(), count);
}

TEST_F(Uploads, TheRefusalsOfAnUpdateArchive) {
  // This gives the other bank the version V5.5.5, which the second row then uploads again.
  root_.writeFile("/flash/alt/version.txt", versionText("partition", "V5.5.5"));
  struct Row {
    const char* name;
    std::string version;
    const char* text;
  };
  const Row rows[] = {
      {"another product", "SoftwareUpdateArchive V1\nOther<b>\nV1.0.0\n2026-01-01\npartition\n",
       "The uploaded file is for another product (Other&lt;b&gt;)"},
      {"the version of the other bank", versionText("partition", "V5.5.5"),
       "This version is already installed!<BR><BR>Did you press the browser's 'reload' "
       "button?"},
      {"application files", versionText("appfiles", "V6.0.0"),
       "The uploaded file type is unknown (2)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a maker name of its own: "another product" gives "an", "application files"
    // gives "ap" and the remaining row gives "v". Testing the first letter alone would give the
    // two rows with an "a" the same name.
    ArchiveMaker maker(root_, row.name[0] == 'a' ? std::string("a") + row.name[1] : "v");
    maker.version(row.version);
    maker.image(1000);
    const std::string archive = root_.readFile(maker.archive("/tmp/src.tgz"));
    const Answer answer = post("/update", kMultipartType, part("sUPLOADFILE", archive) + kEnd);
    // Studio A is the device name set by the base fixture; the error page carries it in its title.
    EXPECT_NE(answer.body.find("Studio A  :  Error"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find(row.text), std::string::npos) << answer.body;
    EXPECT_TRUE(uploadFiles().empty());
    // A refused archive must be turned away before a programmer exists, so nothing has begun to
    // write the flash.
    EXPECT_EQ(server().programmer(), nullptr);
  }
}

TEST_F(Uploads, ConfigurationDownloadsWaitForStorageOneAtATime) {
  // The request is local to this function, so it is gone once the call returns, even if its
  // download is still waiting for storage.
  const auto get = [&](const char* path) {
    const std::string text = std::string("GET ") + path + " HTTP/1.0\r\n" + credentials() + "\r\n";
    QNThttpRequest request(&server(), peer());
    (void)request.appendData(text.data(), static_cast<int>(text.size()));
    return readOut(server().getResponse(request));
  };
  // No response exists yet: the download is parked until storage has written the file named in the
  // log line.
  EXPECT_TRUE(get("/config.xml").none);
  EXPECT_NE(lastLog().find("getResponse: Wait for /tmp/config0.xml from storage."),
            std::string::npos);
  // The waiting download blocks the other kind as well, so a ZIP request is refused while the XML
  // is pending.
  const Answer second = get("/getSettings");
  EXPECT_NE(second.body.find("Configuration download in progress!"), std::string::npos);
  // storage's reply for a browser that went away: the state clears all the same.
  root_.writeFile("/tmp/config0.xml", "<x/>");
  server().uploads().sendConfigDownload("/tmp/config0.xml", 1);
  EXPECT_NE(lastLog().find("Cannot send XML/ZIP response, error -7430"), std::string::npos)
      << lastLog();
  // A family of 0 marks that no peer is waiting. Without this reset after the failed send, the
  // next download would be refused as still in progress.
  EXPECT_EQ(server().uploads().downloadPeer().family(), 0);
  EXPECT_TRUE(get("/getSettings").none);
  // The ZIP name also has the number 0, so neither the finished XML download nor the refused
  // attempt used up a number for it.
  EXPECT_NE(lastLog().find("/tmp/config0.zip"), std::string::npos);
}

TEST_F(Uploads, TheSoftwarePageShowsBothBanksAndItsForms) {
  // The serial number contains markup, so the page has to escape it, as the last piece in the list
  // below checks.
  webVars().assign("SERIALNUM", "SN<42>");
  const Answer page = ask("GET", "/update", credentials());
  const std::string& body = page.body;
  // The pieces are searched independently, so their order on the page is not tested. "(none)" fits
  // the secondary bank, for which this case writes no version file.
  for (const char* piece : {"Studio A  :  Software",
                            "<b>Primary bank:</b>",
                            "Currently executing",
                            "<b>Secondary bank:</b>",
                            "(none)",
                            "name=\"f1\"",
                            "action=\"/update\" method='post'",
                            "name=\"sUPLOADFILE\" type=\"file\" size=40",
                            "value=\"Upload\" type=\"submit\"",
                            "action=\"/reboot\" method='get'",
                            "name=\"sREBOOT\" value=\"0\" type=\"radio\" checked",
                            "<form action='/getSettings' method='get' class='nopad'>",
                            "action=\"/putSettings\" method='post'",
                            "Which settings should be restored?",
                            "name=\"buddylist\" checked>",
                            "Phone Book<BR>\r\n",
                            "name=\"zipfn\" type=\"file\" size=25",
                            "Configuration Management",
                            "Serial Number",
                            "<center><big><big>SN&lt;42&gt;</big>"}) {
    EXPECT_NE(body.find(piece), std::string::npos) << piece;
  }
  // The page must not offer sCOMMIT0 in this state, so its absence is checked apart from the
  // pieces that have to be there.
  EXPECT_EQ(body.find("sCOMMIT0"), std::string::npos);
}

}  // namespace
}  // namespace qntest
