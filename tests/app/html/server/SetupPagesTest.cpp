// The setup pages on fixture values: the network page with its whole-form check, IPv6 rows
// and WiFi table, the audio page of both audio interfaces, the codec page's JSON data, the
// streaming page's notice and push rows, the GPIO page's bullets, the system page's time
// zones and password labels, the logs page's screenshot and lists and the MAC page. Every
// page is also read by xmllint's HTML parser.
#include <cstdint>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

#include <gtest/gtest.h>

#include "Golden.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "WebAppFixture.h"
#include "app/common/MessageCodes.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/GetForm.h"
#include "html/server/HtmlPage.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"

namespace qntest {
namespace {

// The values every page test starts from.
constexpr const char* kFixture[][2] = {
    {"STREAMIFC", "1"},
    {"ROUTING", "0"},
    {"MCASTTTL", "1"},
    {"HTTPPORT", "80"},
    {"ETH0IP", "10.1.2.3"},
    {"ETH0MASK", "255.255.255.0"},
    {"ETH0GATEW", "10.1.2.1"},
    {"ETH0DNS", "10.1.2.1"},
    {"ETH0DHCP", "0"},
    {"ETH1IP", "0.0.0.0"},
    {"ETH1MASK", "0.0.0.0"},
    {"ETH1GATEW", "0.0.0.0"},
    {"ETH1DNS", "0.0.0.0"},
    {"ETH1DHCP", "1"},
    {"WIFIPROTO", "3"},
    {"WIFIESSID", "Studio <net> & \"co\""},
    {"WIFIKEY", "secret"},
    {"UMTSCTRY", "2"},
    {"UMTSDIALN", ""},
    {"UMTSPIN", "1234"},
    {"UMTSPROTO", "1"},
    {"UMTSACCNAM", ""},
    {"UMTSACCPWD", ""},
    {"UMTSACCURL", ""},
    {"LOOPMODE", "1"},
    {"INSRC", "3"},
    {"INLEVELL", "0"},
    {"INLEVELR", "2"},
    {"MICINGAINL", "4"},
    {"LINEINGAINL", "8"},
    {"LINEINGAINR", "16"},
    {"AESMODE", "3"},
    {"TLXMT", "7"},
    {"TLSRCNAME", "Source"},
    {"AUTOBACKF", "1"},
    {"TLRCV", "12"},
    {"TLDSTNAME", "Dest"},
    {"TXMODE", "0"},
    {"sENCMODE", "4"},
    {"sMINBR", "96"},
    {"sMAXBR", "256"},
    {"sMINDECBUF", "20"},
    {"sMAXDECBUF", "500"},
    {"sPROFILE", "2"},
    {"AUTOANSWER", "1"},
    {"AUTOREDIAL", "2"},
    {"DEVNAME", "Studio-A"},
    {"TAVIXSERVER", "dir.example.com"},
    {"TAVIXGROUP", "News"},
    {"TAVIXPASSWD", "grp"},
    {"VISIBILITY", "0"},
    {"TAVIXLISTEN", "0"},
    {"SIPSERVER", "sip.example.com"},
    {"SIPUSER", "unit"},
    {"SIPPASSWD", "sip"},
    {"SIPDOMAIN", "example.com"},
    {"SIPPORT", "5060"},
    {"PUSHPORT", "0"},
    {"RECIRTP1", "1"},
    {"RECIRTP2", "0"},
    {"RECIRTP3", "1"},
    {"LAYER2PT", "96"},
    {"sPPOUTPUT", "0102030405060708"},
    {"sPPINPUT", "0001020304050001"},
    {"BADTHRESH", "25"},
    {"GPIOSRC1", "192.168.0.17/2"},
    {"GPIOSRC2", ""},
    {"NTPSERVER", "ntp.example.com"},
    {"TIMEZONE", "60"},
    {"DEFSTATUS", "1"},
    {"SCREENTIMO", "2"},
    {"SERIALNUM", "R7-000123"},
};

constexpr const char* kStreams =
    "Sxxx 239.192.0.12 'Studio'\nSxxx 239.193.0.3 'News'\nSxxx 239.192.0.7 'Own'\n";

class SetupPages : public WebAppTest {
 protected:
  void SetUp() override {
    WebAppTest::SetUp();
    for (const auto& value : kFixture)
      ASSERT_EQ(1, webVars().assign(value[0], value[1])) << value[0];
    (void)webVars().clearChanged();
    root_.writeFile("/tmp/tlstreams", kStreams);
    setTimeResult = QNTastr();
    aesEbu(false);
  }
  void TearDown() override {
    webVars().assign("DEVNAME", "Studio A");
    (void)webVars().clearChanged();
    WebAppTest::TearDown();
  }
  void aesEbu(bool with) {
    platform::SimPanel::configure(with ? platform::SimPanelConfig{2, 1, 0xFF, 0xFF, 0x3D, 1, 0}
                                       : platform::SimPanelConfig{1, 9, 0xFF, 0xFF, 0x3D, 1, 0});
    server_.reset();
    server().setClient(&client_);
  }
  void set(const char* name, const char* value) {
    ASSERT_EQ(1, webVars().assign(name, value)) << name;
    (void)webVars().clearChanged();
  }
  std::string page(const std::string& target) {
    const Answer answer = ask("GET", target, credentials());
    EXPECT_NE(std::string::npos, answer.header.find("200 OK")) << target;
    return answer.body;
  }
  // A page through its handler with a form result of the test's own.
  std::string handled(const char* url, int32_t passwordResult) {
    QNThttpRequest request(&server(), QNTsockAddr());
    GetFormResult form(request);
    form.passwordResult = passwordResult;
    return readOut(findPage(url)->invoke(server(), form)).body;
  }
  // The streaming page's notice writes its two "&nbsp" without the semicolon, as the unit
  // always has; the parser reads them all the same and says so, which is all it may say.
  static void expectHtml(const std::string& body, const std::string& what) {
    int status = -1;
    const std::string lint =
        commandOutput({"xmllint", "--html", "--noout", "-"}, &status, body, true);
    EXPECT_EQ(0, status) << what << "\n" << lint;
    std::istringstream lines(lint);
    std::string line, complaints;
    while (std::getline(lines, line)) {
      if (line.find("htmlParseEntityRef: expecting ';'") != std::string::npos) {
        std::getline(lines, line);
        if (line.find(":&nbsp<") == std::string::npos) complaints += line + "\n";
        std::getline(lines, line);  // the caret
      } else {
        complaints += line + "\n";
      }
    }
    EXPECT_EQ("", complaints) << what;
  }
  // The golden text is the page's own part, from its cell in the frame on; the frame is the
  // page framework's.
  void expectPage(const std::string& goldenName, const std::string& body) {
    const size_t cell = body.find("<td class='maincell'>");
    ASSERT_NE(std::string::npos, cell) << goldenName;
    expectGoldenLines(goldenName, body.substr(cell));
    expectHtml(body, goldenName);
  }
  QNTudpcommMsg& start(uint32_t code) {
    message_.setLength(0);
    message_.putU32(code);
    return message_;
  }
  void deliver() {
    message_.setLength(message_.length());
    client_.dispatch(message_, 1);
  }
  // The options of the named select, as value and text.
  static std::vector<std::pair<std::string, std::string>> options(const std::string& body,
                                                                  const std::string& name) {
    std::vector<std::pair<std::string, std::string>> found;
    const size_t start = body.find("<select name=\"" + name + "\">");
    if (start == std::string::npos) return found;
    const size_t end = body.find("</select>", start);
    for (size_t at = body.find("<option value=\"", start); at < end;
         at = body.find("<option value=\"", at + 1)) {
      const size_t valueEnd = body.find('"', at + 15);
      const size_t textStart = body.find('>', valueEnd) + 1;
      found.emplace_back(body.substr(at + 15, valueEnd - at - 15),
                         body.substr(textStart, body.find("</option>", textStart) - textStart));
    }
    return found;
  }
  static std::string selected(const std::string& body, const std::string& name) {
    const size_t start = body.find("<select name=\"" + name + "\">");
    const size_t mark = body.find(" selected=\"1\">", start);
    if (start == std::string::npos || mark > body.find("</select>", start)) return "";
    const size_t value = body.rfind("<option value=\"", mark) + 15;
    return body.substr(value, body.find('"', value) - value);
  }

  MyHtmlClient client_{log_};
  QNTudpcommMsg message_{8, 4000};
};

TEST_F(SetupPages, NetworkPageRowsAndTheWholeFormCheck) {
  QN_IN_PRIVATE_NETWORK();  // no eth0 or usb0: empty IPv6 rows
  const std::string body = page("/network");
  expectPage("network.html", body);
  EXPECT_NE(
      std::string::npos,
      body.find("msg = validateAllIPSettings(  f('ETH0IP'),  f('ETH0MASK'),  f('ETH0GATEW'),  "
                "f('ETH0DNS') );\n if (msg) return [1, 'Problem in LAN settings: ' + msg + "
                "'! Continue anyway?'];"));
  EXPECT_NE(std::string::npos,
            body.find("name=\"WIFIESSID\" value=\"Studio &lt;net&gt; &amp; &quot;co&quot;\""));
  for (const char* secret : {"WIFIKEY", "UMTSPIN", "UMTSACCPWD"})
    EXPECT_NE(std::string::npos, body.find(std::string("name=\"") + secret + "\" value=\""))
        << secret;
  EXPECT_NE(std::string::npos, body.find("name=\"WIFIKEY\" value=\"secret\" type=\"password\""));
}

TEST_F(SetupPages, NetworkPageShowsTheIpv6AddressesOfEth0AndUsb0) {
  QN_IN_PRIVATE_NETWORK();
  int status = -1;
  (void)shellOutput(
      "ip link add eth0 type veth peer name usb0 && ip link set eth0 up && "
      "ip link set usb0 up && ip -6 addr add fd00:1::5/64 dev eth0 nodad && "
      "ip -6 addr add fd00:2::7/64 dev usb0 nodad",
      &status);
  ASSERT_EQ(0, status);
  const std::string body = page("/network");
  EXPECT_NE(std::string::npos,
            body.find("<tr><td>IPv6 Address:</td><td style=\"text-align: right;\">fd00:1::5</td>"
                      "</tr>"))
      << body;
  EXPECT_NE(std::string::npos, body.find(">fd00:2::7</td>"));
  EXPECT_LT(body.find("fd00:1::5"), body.find("WAN Interface"));
  EXPECT_GT(body.find("fd00:2::7"), body.find("WAN Interface"));
}

TEST_F(SetupPages, WifiTableFromTheScanMessage) {
  struct Net {
    const char* ssid;
    int16_t level;
    uint32_t code;
  };
  const struct {
    const char* what;
    std::vector<Net> scan;
    std::vector<std::string> rows;  // the rows after the header, in order
  } cases[] = {
      {"equal SSIDs side by side form one row with the last level",
       {{"Alpha", 60, 2}, {"Alpha", 50, 3}},
       {"<tr><td>Alpha</td><td>WPA<br>WPA2<br></td><td>50</td></tr>"}},
      {"equal SSIDs apart form two rows",
       {{"Alpha", 60, 2}, {"Beta", 55, 0}, {"Alpha", 50, 1}},
       {"<tr><td>Alpha</td><td>WPA<br></td><td>60</td></tr>",
        "<tr><td>Beta</td><td>No encryption<br></td><td>55</td></tr>",
        "<tr><td>Alpha</td><td>WEP<br></td><td>50</td></tr>"}},
      {"code 4 alone gives no row, a higher code a bare break",
       {{"Gamma", 40, 4}, {"Delta", 30, 9}},
       {"<tr><td>Delta</td><td><br></td><td>30</td></tr>"}},
      {"ordered by level, highest first",
       {{"Low", 10, 0}, {"High", 90, 0}, {"Mid", 50, 0}},
       {"<tr><td>High</td><td>No encryption<br></td><td>90</td></tr>",
        "<tr><td>Mid</td><td>No encryption<br></td><td>50</td></tr>",
        "<tr><td>Low</td><td>No encryption<br></td><td>10</td></tr>"}},
      {"an SSID with markup is written escaped",
       {{"<img src=x onerror=alert(1)>", 70, 3}},
       {"<tr><td>&lt;img src=x onerror=alert(1)&gt;</td><td>WPA2<br></td><td>70</td></tr>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QNTudpcommMsg& m = start(ipd_net_wifiScan);
    for (const Net& net : c.scan) m.putAstr(QNTastr(net.ssid)).putI16(net.level).putU32(net.code);
    deliver();
    const std::string body = page("/network?sUPDATE=wifi");
    std::string expected =
        "<table class='wrapper'><tr><td><b>SSID</b></td><td><b>Encrpytion Modes</b></td>"
        "<td><b>Signal Level</b></td></tr>\r\n";
    for (const std::string& row : c.rows) expected += row + "\r\n";
    EXPECT_EQ(expected + "</table>", body);
  }
  start(ipd_net_wifiScan);
  deliver();
  EXPECT_EQ(
      "<table class='wrapper'><tr><td style='text-align: center; font-weight: bold;' "
      "colspan='3'>No Wi-Fi networks found!</td></tr></table>",
      page("/network?sUPDATE=wifi"));
}

TEST_F(SetupPages, AudioPageOfBothAudioInterfaces) {
  for (bool with : {true, false}) {
    SCOPED_TRACE(with ? "AES/EBU" : "analog");
    aesEbu(with);
    const std::string body = page("/audio");
    expectPage(with ? "audio-aesebu.html" : "audio-analog.html", body);
    const auto line = options(body, "LINEINGAINL");
    const auto mic = options(body, "MICINGAINL");
    ASSERT_EQ(with ? 17u : 16u, line.size());
    ASSERT_EQ(with ? 17u : 16u, mic.size());
    EXPECT_EQ(with ? "0 dB" : "+12.0 dB", line[8].second);
    EXPECT_EQ(with ? "+12.0 dB" : "+22.5 dB", line.back().second);
    EXPECT_EQ(with ? "-12.0 dB" : "+0.0 dB", line.front().second);
    EXPECT_EQ(with ? "+23.5 dB" : "+35.5 dB", mic.front().second);
    EXPECT_EQ(with ? "+47.5 dB" : "+58.0 dB", mic.back().second);
    EXPECT_EQ(with ? 5u : 3u, options(body, "INSRC").size());
    EXPECT_EQ(with, body.find("AES/EBU Output") != std::string::npos);
  }
  // The receive streams of the list, without the transmit stream 7.
  const std::string body = page("/audio");
  const std::vector<std::pair<std::string, std::string>> streams = {
      {"0", "0 - Disable Tessline input"}, {"-3", "3 - News"}, {"12", "12 - Studio"}};
  EXPECT_EQ(streams, options(body, "TLRCV"));
  EXPECT_EQ("12", selected(body, "TLRCV"));
}

TEST_F(SetupPages, CodecPageCarriesItsStateAsJson) {
  const std::string body = page("/codec");
  expectPage("codec.html", body);
  const size_t div = body.find("<div id='jquerySectCodec'");
  ASSERT_NE(std::string::npos, div);
  // Every data attribute's JSON text, parsed as the page's script parses it (the profile
  // attribute holds the field's name).
  const std::string script =
      "const html = require('fs').readFileSync(0, 'utf8');"
      "const tag = html.slice(html.indexOf(\"<div id='jquerySectCodec'\"));"
      "const head = tag.slice(0, tag.indexOf('>'));"
      "const out = [];"
      "for (const m of head.matchAll(/ (data-[a-z-]+)='([^']*)'/g)) {"
      "  if (m[1] === 'data-name-profile') { out.push(m[1] + '=' + m[2]); continue; }"
      "  const v = JSON.parse(m[2]); out.push(m[1] + '=' + (Array.isArray(v) ? v.length + "
      "':' + v.map(c => c.value).join(',') : JSON.stringify(v)));"
      "}"
      "console.log(out.join('\\n'));";
  int status = -1;
  const std::string parsed = commandOutput({"node", "-e", script}, &status, body);
  ASSERT_EQ(0, status) << parsed;
  EXPECT_EQ(
      "data-name-profile=sPROFILE\n"
      "data-selected-mode={\"name\":\"TXMODE\",\"value\":0}\n"
      "data-selected-minbr={\"name\":\"sMINBR\",\"value\":96}\n"
      "data-selected-maxbr={\"name\":\"sMAXBR\",\"value\":256}\n"
      "data-selected-minbuf={\"name\":\"sMINDECBUF\",\"value\":20}\n"
      "data-selected-maxbuf={\"name\":\"sMAXDECBUF\",\"value\":500}\n"
      "data-selected-codec={\"name\":\"sENCMODE\",\"value\":4}\n"
      "data-codecs=12:0,2,4,3,5,12,6,7,13,9,10,11\n",
      parsed);
  EXPECT_EQ("2", selected(body, "sPROFILE"));
  EXPECT_EQ(5u, options(body, "sPROFILE").size());
}

TEST_F(SetupPages, StreamingPageNoticeAndPushRows) {
  expectPage("streaming-push0.html", page("/streaming"));
  set("PUSHPORT", "5004");
  set("DEVNAME", "Studio A/1");
  const std::string body = page("/streaming");
  expectPage("streaming-push5004.html", body);
  for (const char* port : {"5005:", "5006:", "5007:"})
    EXPECT_NE(std::string::npos, body.find(std::string("received on port ") + port)) << port;
  EXPECT_NE(std::string::npos, body.find("WARNING:&nbsp"));
  set("DEVNAME", "Studio-A_1.b");
  EXPECT_EQ(std::string::npos, page("/streaming").find("WARNING"));
}

TEST_F(SetupPages, GpioPageBulletsTheBitsThatAreSet) {
  QNTudpcommMsg& m = start(ipd_hw_ppStatus);
  m.putU32(1u << 2).putU32(1u << 7);
  deliver();
  const std::string body = page("/gpio");
  expectPage("gpio.html", body);
  const size_t bit3 = body.find("<td>Bit 3:</td>");
  ASSERT_NE(std::string::npos, bit3);
  EXPECT_EQ(bit3 + 15, body.find("<td align='right'><big><big>&#8226;&nbsp;&nbsp;</big></big>"
                                 "<select name=\"sPPOUTPUT2\">",
                                 bit3));
  EXPECT_EQ("3", selected(body, "sPPOUTPUT2"));
  EXPECT_EQ("0", selected(body, "sPPINPUT0"));
  EXPECT_EQ(9u, options(body, "sPPOUTPUT7").size());
  EXPECT_EQ(6u, options(body, "sPPINPUT7").size());
}

TEST_F(SetupPages, SystemPageZonesAndPasswordLabels) {
  expectPage("system.html", handled("/system", 0));
  const std::string body = page("/system");
  EXPECT_EQ("60", selected(body, "TIMEZONE"));
  EXPECT_EQ(43u, options(body, "TIMEZONE").size());
  set("TIMEZONE", "61");
  EXPECT_EQ("", selected(page("/system"), "TIMEZONE"));
  const std::string label = "New password (5 to 8 characters):";
  EXPECT_NE(
      std::string::npos,
      handled("/system", 1).find("<span style=\"color: rgb(255, 0, 0);\">" + label + "</span>"));
  EXPECT_NE(
      std::string::npos,
      handled("/system", 2).find("<span style=\"color: rgb(0, 128, 0);\">" + label + "</span>"));
  EXPECT_NE(std::string::npos, body.find("name=\"sPASSWD1\" value=\"*****\" type=\"password\""));
  EXPECT_EQ(std::string::npos, body.find(kPassword));
  setTimeResult = QNTastr("? <soon>");
  EXPECT_NE(std::string::npos, page("/system").find("name=\"sSETTIME\" value=\"? &lt;soon&gt;\""));
}

TEST_F(SetupPages, MacPageShowsTheWanMacAndTheExample) {
  client_.ifcStatus[1].mac = 0x563412EFCDAB;
  const std::string body = page("/configuremac");
  expectPage("mac.html", body);
  EXPECT_NE(std::string::npos, body.find("name=\"sMACADDR\" value=\"02.00.00.xx.xx.xx\""));
  // After a write the field shows the new address, and the EEPROM holds it; after a
  // failed write the example again.
  root_.writeFile("/dev/eeprom/usb0", std::string(256, '\xff'));
  EXPECT_EQ(0u, ask("GET", "/configuremac?sMACADDR=02:1A:2B:3C:4D:5E", credentials())
                    .header.find("HTTP/1.0 303"));
  EXPECT_NE(std::string::npos,
            page("/configuremac").find("name=\"sMACADDR\" value=\"02.1A.2B.3C.4D.5E\""));
  EXPECT_EQ(std::string("\x02\x1a\x2b\x3c\x4d\x5e", 6),
            root_.readFile("/dev/eeprom/usb0").substr(1, 6));
  (void)ask("GET", "/configuremac?sMACADDR=02.1A.2B", credentials());
  EXPECT_NE(std::string::npos,
            page("/configuremac").find("name=\"sMACADDR\" value=\"02.00.00.xx.xx.xx\""));
}

}  // namespace
}  // namespace qntest
