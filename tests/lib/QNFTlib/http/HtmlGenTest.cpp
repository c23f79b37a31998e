// The HTML generator: element stack rules, the writers' exact texts, and whole pages
// checked by xmllint's HTML parser.
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/http/QNFdeviceManagementBlock.h"
#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "support/UnitRoot.h"

namespace {

std::string page(QNThtmlGen& gen) {
  const char* text = gen.text();
  return text != nullptr ? text : "<null>";
}

TEST(HtmlGen, ElementStack) {
  struct Case {
    const char* name;
    void (*write)(QNThtmlGen&);
    const char* expected;
  };
  const Case cases[] = {
      {"td without attribute",
       [](QNThtmlGen& g) {
         g.open("td");
         g << QNmFlush << "x" << QNmFlush;
       },
       "<td>x</td>"},
      {"text before the first flush",
       [](QNThtmlGen& g) {
         g.open("td");
         g << "x" << QNmFlush << QNmFlush;
       },
       "<td x></td>"},
      {"td with attribute",
       [](QNThtmlGen& g) {
         g.open("td");
         g << "a=\"1\"" << QNmFlush << "x" << QNmFlush;
       },
       "<td a=\"1\">x</td>"},
      {"start tag never ended", [](QNThtmlGen& g) { g.open("b"); }, "<b ></b>"},
      {"one trailing blank is lost",
       [](QNThtmlGen& g) {
         g.open("i");
         g << QNmFlush << "x  " << QNmFlush;
       },
       "<i>x </i>"},
      {"nested",
       [](QNThtmlGen& g) {
         g.openTag(4);
         g.close(1);
         g.openTag(6);
         g.close(1);
         g << "r";
       },
       "<table><tr>r</tr></table>"},
      {"tag index outside the table",
       [](QNThtmlGen& g) {
         g.openTag(19);
         g.openTag(-1);
         g.openEmptyTag(19);
       },
       ""},
      {"empty element", [](QNThtmlGen& g) { g.openEmpty("br"); }, "<br >"},
      {"close with nothing open",
       [](QNThtmlGen& g) {
         g.close(3);
         g << "t";
       },
       "t"},
      {"color keeps 24 bits", [](QNThtmlGen& g) { g.color(0xAB012345u); },
       "<span style=\"color: #012345;\">\r\n</span>"},
      {"file input minimum size", [](QNThtmlGen& g) { g.fileInput("f", 5); },
       " <input name=\"f\" type=\"file\" size=10>\r\n"},
      {"submit leaves the start tag open",
       [](QNThtmlGen& g) {
         g.submit("Go");
         g << " class=\"b\"";
       },
       "<input value=\"Go\" type=\"submit\" class=\"b\">"},
      {"radio checked", [](QNThtmlGen& g) { g.radio("r", 2, 2, "id=\"x\""); },
       "<input name=\"r\" value=\"2\" type=\"radio\" checked=\"1\" id=\"x\">\r\n"},
      {"checkbox", [](QNThtmlGen& g) { g.checkbox("c", "1", true); },
       "<input type=\"checkbox\" name=\"c\" value=\"1\" checked>\r\n"},
      {"image link", [](QNThtmlGen& g) { g.imageLink("/i.png", "/x", 10, 20); },
       "<a href=\"/x\"><img style=\"border: 0px solid; width: 10px; height: 20px;\" alt=\"\" "
       "src=\"/i.png\">\r\n</a>"},
      {"select",
       [](QNThtmlGen& g) {
         const char* o[] = {"a", "b", nullptr};
         g.select("s", o, 1);
       },
       "<select name=\"s\">\r\n<option value=\"0\">a</option>\r\n<option value=\"1\" "
       "selected=\"1\">b</option>\r\n"
       "</select>\r\n"},
      {"select with disabled value",
       [](QNThtmlGen& g) {
         const QNThtmlGen::ValueEnabledText o[] = {{5, 0, "five"}, {0, 1, nullptr}};
         g.selectValuesEnabled("s", o, 5);
       },
       "<select name=\"s\">\r\n<option value=\"5\" selected=\"1\" "
       "disabled=\"1\">five</option>\r\n</select>\r\n"},
      {"style sheet and script",
       [](QNThtmlGen& g) {
         g.styleSheet("/css", "a.css");
         g.script("/js", nullptr);
       },
       "<link rel='stylesheet' href='/css/a.css' />\r\n<script type='text/javascript' "
       "src='/js'></script>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNThtmlGen gen(8);
    c.write(gen);
    EXPECT_EQ(page(gen), c.expected);
  }
}

// Pieces closed with the gap before the tail wide, narrow or grown on the way, and the
// buffer used again after clear(): the page is the same whatever the capacity.
TEST(HtmlGen, ClosingGivesTheSamePageAtEveryCapacity) {
  std::string expected;
  for (int level = 0; level < 12; ++level) expected += "<span id=" + std::to_string(level) + ">";
  for (int level = 11; level >= 0; --level) expected += "t" + std::to_string(level) + "</span>";
  expected += "<td end></td>";
  for (int capacity : {1, 40, 200, 100000}) {
    SCOPED_TRACE(capacity);
    QNThtmlGen gen(capacity);
    for (int round = 0; round < 2; ++round) {
      gen.clear();
      for (int level = 0; level < 12; ++level) {
        gen.open("span");
        gen << "id=" << level << QNmFlush;
      }
      for (int level = 11; level >= 0; --level) gen << "t" << level << QNmFlush;
      gen.open("td");
      gen << "end" << QNmFlush;
      EXPECT_EQ(page(gen), expected);
    }
  }
}

TEST(HtmlGen, SelectFromListTakesTwentyOptions) {
  std::string list;
  for (int i = 0; i < 25; ++i) list += "|" + std::to_string(i);
  QNThtmlGen gen(0);
  gen.selectFromList("n", list.c_str(), 0);
  const std::string text = page(gen);
  EXPECT_NE(text.find(">19</option>"), std::string::npos);
  EXPECT_EQ(text.find(">20</option>"), std::string::npos);
}

TEST(HtmlGen, BeginPageOnce) {
  QNThtmlGen gen(16);
  ASSERT_TRUE(gen.beginPage(QNThtmlGen::doctype(), "Title", nullptr, nullptr));
  EXPECT_FALSE(gen.beginPage(nullptr, "again", nullptr, nullptr));
  EXPECT_EQ(page(gen), std::string(QNThtmlGen::doctype()) + "<html><head>" +
                           QNThtmlGen::contentTypeMeta() +
                           "\r\n<title>Title</title>\r\n</head><body>\r\n</body></html>");
  QNThtmlGen attributes(16);
  attributes.beginPageBody(nullptr, nullptr, "class=\"x\"");
  EXPECT_NE(page(attributes).find("<title>?</title>\r\n</head><body  class=\"x\">\r\n"),
            std::string::npos);
}

TEST(HtmlGen, NothingChangesOnceTheTextWasTaken) {
  QNThtmlGen gen(4);
  gen << "abc";
  const char* text = gen.text();
  const std::string before = text;
  gen.open("div");
  gen.openEmpty("br");
  gen << "more";
  gen.reserve(100000);
  gen.close(1);
  EXPECT_EQ(gen.text(), text);
  EXPECT_EQ(std::string(text), before);
}

TEST(HtmlGen, ConsistencyReports) {
  QNTastrs log;
  QNThtmlGen gen(10);
  gen.setLog(&log);
  gen.open("p");
  gen << "x" << QNmFlush;
  gen.checkConsistency();
  EXPECT_EQ(std::string(log.text()), "");
}

// Pages of every writer, read by the HTML parser of libxml2.
TEST(HtmlGen, PagesAcceptedByXmllint) {
  qntest::UnitRoot root;
  auto check = [&](QNThtmlGen& gen, const std::string& name) {
    SCOPED_TRACE(name);
    const std::string path = root.real("/tmp/" + name + ".html");
    ASSERT_TRUE(gen.saveToFile(path.c_str()));
    int status = -1;
    const std::string errors =
        qntest::commandOutput({"xmllint", "--html", "--noout", path}, &status, {}, true);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
  };
  QNThtmlGen form(0);
  form.beginPage(QNThtmlGen::doctype(), "Settings", "<style>td { color: red; }</style>\r\n",
                 nullptr);
  form.form("settings", "/save");
  form.textInput("user", "admin", false, nullptr);
  form.textInputSized("pw", "", 12, true);
  form.hidden("page", "3");
  form.radio("bank", 1, 1, nullptr);
  form.checkbox("dhcp", "on", false);
  const char* options[] = {"one", "two", nullptr};
  form.select("choice", options, 0);
  form.fileInput("archive", 40);
  form.submit("Save");
  form << QNmFlush;
  form.close(1);
  form.bold();
  form << "Bold" << QNmFlush;
  form.link("/help", "target=\"_blank\"");
  form << "Help" << QNmFlush;
  form.image("/logo.png", 0, 0);
  form << QNFdeviceManagementBlock("dev1", "/logo.png", "fw", "*.tgz", "http://u", nullptr, "cfg",
                                   0, "unit1")
              .text();
  check(form, "form");
  QNThtmlGen error(0);
  error.errorPage("404 Not Found", "No page");
  check(error, "error");
  QNThtmlGen redirect(0);
  redirect.redirectPage("/index.html", 3);
  check(redirect, "redirect");
  EXPECT_NE(std::string(redirect.text()).find("Redirecting to /index.html in 3 seconds."),
            std::string::npos);
}

TEST(DeviceManagementBlock, Pieces) {
  const char* banks[] = {"v1.0", "v1.1", nullptr};
  const std::string full = QNFdeviceManagementBlock("ID7", "images/x.png", "fw.cgi", "pkg*.tgz",
                                                    "http://s/u", banks, "cfg.cgi", 1, "h1")
                               .text();
  EXPECT_EQ(
      full,
      "<!--KTQ>\r\n<quellinDeviceManagementPattern id=\"ID7\">\r\n<icon>images/x.png</icon>\r\n"
      "<systemPageURL></systemPageURL>\r\n<ktqConfigurationManager>KTQ1.0:default?cfg.cgi"
      "</ktqConfigurationManager>\r\n<ktqFirmwareManager>KTQ1.0:default?fw.cgi</"
      "ktqFirmwareManager>\r\n"
      "<firmwareUpdatePackage>\r\n<fileNamePattern>pkg*.tgz</"
      "fileNamePattern>\r\n<updateSourceURL>http://s/u"
      "</updateSourceURL>\r\n</firmwareUpdatePackage>\r\n</"
      "quellinDeviceManagementPattern>\r\n<!KTQ-->\r\n"
      "<!--Host name:</TD>..<INPUTvalue='h1'-->\r\n<!--<TD><INPUT type=RADIO name=FIRMWARE_BANK "
      "value=0>Bank 0"
      "</TD>\r\n<TD>v1.0</TD>\r\n<TD><INPUT type=RADIO name=FIRMWARE_BANK value=1 CHECKED>Bank "
      "1</TD>\r\n"
      "<TD>v1.1</TD>\r\n-->\r\n");
  EXPECT_EQ(std::string(QNFdeviceManagementBlock("", "i", nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, 0, nullptr)
                            .text()),
            "");
  EXPECT_EQ(std::string(QNFdeviceManagementBlock("i", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, 0, nullptr)
                            .text()),
            "");
  const std::string plain = QNFdeviceManagementBlock("i", "/images/x.png", nullptr, "p", nullptr,
                                                     nullptr, nullptr, 0, nullptr)
                                .text();
  EXPECT_NE(plain.find("<icon>images/x.png</icon>"), std::string::npos);
  EXPECT_EQ(plain.find("firmwareUpdatePackage"), std::string::npos);
  EXPECT_TRUE(plain.ends_with("</quellinDeviceManagementPattern>\r\n<!KTQ-->\r\n"));
  const char* none[] = {nullptr};
  const std::string empty =
      QNFdeviceManagementBlock("i", "x", nullptr, nullptr, nullptr, none, nullptr, 5, nullptr)
          .text();
  EXPECT_TRUE(empty.ends_with("<!KTQ-->\r\n<!---->\r\n"));
  const std::string outside =
      QNFdeviceManagementBlock("i", "x", nullptr, nullptr, nullptr, banks, nullptr, 7, nullptr)
          .text();
  EXPECT_EQ(outside.find("CHECKED"), std::string::npos);
}

}  // namespace
