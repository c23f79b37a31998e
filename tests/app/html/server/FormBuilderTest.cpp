// The form builder's functions, each against the exact markup it writes (the open
// elements closed at the end), with escaped values, a current value in no pair, and the
// byte fields of a block variable.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarfBlock.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "WebAppFixture.h"
#include "app/common/SysvarTable.h"
#include "app/common/WebSysvarTable.h"
#include "html/server/FormBuilder.h"

namespace qntest {
namespace {

// Runs the form functions on a generator and compares what they write with literal markup. A
// function that only opens elements is still checked as complete markup, because its closing tags
// appear in text(). Field names, and the values of the text inputs, come from shared system
// variables, which the tests look up and, where a value matters, assign before anything is
// written. The constants hold the parts that repeat: the start of a row, the step to the field
// cell, the end of the row and the submit script.
constexpr const char* kRow = "<tr><td style='width: 50%; text-align: left'>";
constexpr const char* kField = "</td><td align='right'>";
constexpr const char* kRowEnd = "</td></tr>\r\n";
// The typeof tests let a page without a validateForm function submit normally, since typeof does
// not fail on an undeclared name. Where the function exists, the return hands its result to the
// browser, and false cancels the submission.
constexpr const char* kSubmitScript =
    " onsubmit=\"return (typeof(validateForm) === 'undefined' || typeof(validateForm) !== "
    "'function' || validateForm(this));\"";

struct Fragment {
  const char* what;
  // Many of these callbacks capture the test's locals by reference, so they must run before that
  // test returns, as the loop at its end does.
  std::function<void(QNThtmlGen&)> write;
  std::string markup;
};

// Labels and headings go out as markup, so <i> and <BR> survive, while the value of a variable is
// escaped. The current choice of a select or radio row comes from the argument and not from the
// variable: the port holds 80, yet passing 8080 selects "Alt". A current value of 81 matches no
// pair and marks no option. In a list text the first character is the separator and an empty item
// ends the list, so ",Off,,On" offers only "Off".
TEST(FormBuilder, EveryFunctionWritesItsMarkup) {
  (void)webVars();
  QNTsvarBase& name = *webSysvar(QNNsysvar::DEVNAME);
  // The value contains three characters that need escaping, and must appear as a&lt;b&amp;&quot;c
  // inside the attribute.
  ASSERT_EQ(1, webVars().assign("DEVNAME", "a<b&\"c"));
  QNTsvarBase& port = *webSysvar(QNNsysvar::HTTPPORT);
  ASSERT_EQ(1, webVars().assign("HTTPPORT", "80"));
  // The lookup returns the base type and this cast is not checked at run time, so the variable
  // behind sPPINPUT must really be a block.
  auto& inputs = *static_cast<QNTsvarfBlock*>(webSysvar(QNNsysvar::sPPINPUT));
  // Two hex digits make one byte, so the block holds 00 01 02 03 and four zero bytes. The cell for
  // index 1 therefore selects "On". Index 8 lies past the last byte, and its cell selects nothing.
  ASSERT_EQ(1, webVars().assign("sPPINPUT", "0001020300000000"));
  (void)webVars().clearChanged();
  QNTansiToXml escaper;
  // The null pointer ends the list; the functions get no count, so leaving it out would make them
  // read past the array.
  const char* texts[] = {"Off", "On", "Auto", nullptr};
  // Here the entry with the empty text ends the list, and its number is not offered as a choice.
  const QNThtmlGen::ValueText pairs[] = {{80, "Web"}, {8080, "Alt"}, {0, ""}};
  // The middle number says whether the choice is enabled. "Two" has 0 there and is written as
  // disabled, yet it can still be the selected one.
  const QNThtmlGen::ValueEnabledText triples[] = {{1, 1, "One"}, {2, 0, "Two"}, {0, 0, ""}};
  // Shared by the rows whose current value is 1, so the selected mark sits on "On".
  const std::string options3 =
      "<option value=\"0\">Off</option>\r\n"
      "<option value=\"1\" selected=\"1\">On</option>\r\n"
      "<option value=\"2\">Auto</option>\r\n";
  const Fragment cases[] = {
      {"formStart without extra attributes",
       [](QNThtmlGen& g) { formStart(g, "/system", "get", 1, ""); },
       std::string("<form name=\"f1\" enctype=\"multipart/form-data\" action=\"/system\" "
                   "method='get'") +
           kSubmitScript + "></form>"},
      {"formStart with extra attributes",
       [](QNThtmlGen& g) { formStart(g, "/update", "post", 2, "id='up'"); },
       std::string("<form name=\"f2\" enctype=\"multipart/form-data\" action=\"/update\" "
                   "method='post'") +
           kSubmitScript + " id='up'></form>"},
      {"formTableStart", [](QNThtmlGen& g) { formTableStart(g, "/network", "get", 1); },
       std::string("<center><form name=\"f1\" enctype=\"multipart/form-data\" "
                   "action=\"/network\" method='get'") +
           kSubmitScript +
           "><table class='vartable' cellpadding='1'><tbody>\r\n</tbody></table></form></center>"},
      {"sectionHeader", [](QNThtmlGen& g) { sectionHeader(g, "LAN <i>1</i>", 2); },
       "<tr><td colspan=\"2\" class=\"vartablehdr\">LAN <i>1</i></td></tr>\r\n"},
      {"headerRowStart", [](QNThtmlGen& g) { headerRowStart(g, 3); },
       "<tr><td colspan=\"3\" class=\"vartablehdr\"></td></tr>"},
      {"headerCell", [](QNThtmlGen& g) { headerCell(g, 1); },
       "<td colspan=\"1\" class=\"vartablehdr\"></td>"},
      {"applyRow", [](QNThtmlGen& g) { applyRow(g, 2); },
       "<tr><td colspan=\"2\" class=\"vartablehdr\"><input value=\"Apply\" "
       "type=\"submit\"></td></tr>"},
      {"textRow escapes the value", [&](QNThtmlGen& g) { textRow(g, "Unit name", name, escaper); },
       std::string(kRow) + "Unit name" + kField +
           "<input name=\"DEVNAME\" value=\"a&lt;b&amp;&quot;c\" type=\"text\">\r\n" + kRowEnd},
      {"passwordRow", [&](QNThtmlGen& g) { passwordRow(g, "Port<BR>(web)", port, escaper); },
       std::string(kRow) + "Port<BR>(web)" + kField +
           "<input name=\"HTTPPORT\" value=\"80\" type=\"password\">\r\n" + kRowEnd},
      {"validatedTextRow",
       [&](QNThtmlGen& g) { validatedTextRow(g, "Port", "checkPort", "f1", port, escaper); },
       std::string(kRow) + "Port" + kField +
           "<span id='HTTPPORT_MSGBOX'></span><input name=\"HTTPPORT\" value=\"80\" "
           "type=\"text\" onchange=\"checkPort(this, 'f1', 'HTTPPORT_MSGBOX');\" "
           "id='HTTPPORT'>\r\n" +
           kRowEnd},
      {"selectRow", [&](QNThtmlGen& g) { selectRow(g, "Mode", texts, port, 1); },
       std::string(kRow) + "Mode" + kField + "<select name=\"HTTPPORT\">\r\n" + options3 +
           "</select>\r\n" + kRowEnd},
      {"selectListRow", [&](QNThtmlGen& g) { selectListRow(g, "Mode", "|Off|On|Auto|", port, 1); },
       std::string(kRow) + "Mode" + kField + "<select name=\"HTTPPORT\">\r\n" + options3 +
           "</select>\r\n" + kRowEnd},
      {"selectListRow ends at an empty item",
       [&](QNThtmlGen& g) { selectListRow(g, "Mode", ",Off,,On", port, 0); },
       std::string(kRow) + "Mode" + kField +
           "<select name=\"HTTPPORT\">\r\n<option value=\"0\" selected=\"1\">Off</option>\r\n"
           "</select>\r\n" +
           kRowEnd},
      {"selectValuesRow", [&](QNThtmlGen& g) { selectValuesRow(g, "Port", pairs, port, 8080); },
       std::string(kRow) + "Port" + kField +
           "<select name=\"HTTPPORT\">\r\n<option value=\"80\">Web</option>\r\n"
           "<option value=\"8080\" selected=\"1\">Alt</option>\r\n</select>\r\n" +
           kRowEnd},
      {"selectValuesRow with a current value in no pair",
       [&](QNThtmlGen& g) { selectValuesRow(g, "Port", pairs, port, 81); },
       std::string(kRow) + "Port" + kField +
           "<select name=\"HTTPPORT\">\r\n<option value=\"80\">Web</option>\r\n"
           "<option value=\"8080\">Alt</option>\r\n</select>\r\n" +
           kRowEnd},
      {"selectEnabledRow", [&](QNThtmlGen& g) { selectEnabledRow(g, "N", triples, port, 2); },
       std::string(kRow) + "N" + kField +
           "<select name=\"HTTPPORT\">\r\n<option value=\"1\">One</option>\r\n"
           "<option value=\"2\" selected=\"1\" disabled=\"1\">Two</option>\r\n</select>\r\n" +
           kRowEnd},
      {"radioRow", [&](QNThtmlGen& g) { radioRow(g, "Mode", texts, port, 2); },
       std::string(kRow) + "Mode" + kField +
           "<input name=\"HTTPPORT\" value=\"0\" type=\"radio\">\r\nOff"
           "<input name=\"HTTPPORT\" value=\"1\" type=\"radio\">\r\nOn"
           "<input name=\"HTTPPORT\" value=\"2\" type=\"radio\" checked=\"1\">\r\nAuto" +
           kRowEnd},
      {"byteSelectCell with the bullet",
       [&](QNThtmlGen& g) { byteSelectCell(g, texts, inputs, 1, 0x02); },
       "<td align='right'><big><big>&#8226;&nbsp;&nbsp;</big></big><select "
       "name=\"sPPINPUT1\">\r\n" +
           options3 + "</select>\r\n</td>\r\n"},
      {"byteSelectCell outside the block",
       [&](QNThtmlGen& g) { byteSelectCell(g, texts, inputs, 8, 0x00); },
       "<td align='right'><select name=\"sPPINPUT8\">\r\n<option value=\"0\">Off</option>\r\n"
       "<option value=\"1\">On</option>\r\n<option value=\"2\">Auto</option>\r\n"
       "</select>\r\n</td>\r\n"},
  };
  for (const Fragment& c : cases) {
    // A fresh generator for each case keeps the elements that one fragment leaves open out of the
    // next one's markup.
    QNThtmlGen gen(64);
    c.write(gen);
    EXPECT_EQ(c.markup, gen.text()) << c.what;
  }
}

// The index is appended to the variable's name, which gives the eight bytes of one block separate
// form fields, sPPINPUT0 to sPPINPUT7. Only the names are checked, so it does not matter which
// values the shared variable holds at this point.
TEST(FormBuilder, ByteFieldsAreNamedByTheirIndex) {
  (void)webVars();
  auto& inputs = *static_cast<QNTsvarfBlock*>(webSysvar(QNNsysvar::sPPINPUT));
  const char* texts[] = {"0", "1", "2", "3", nullptr};
  QNThtmlGen gen(64);
  // All eight cells go into one generator, so the names are looked for in a single page.
  for (int i = 0; i < 8; ++i) byteSelectCell(gen, texts, inputs, i, 0);
  const std::string page = gen.text();
  // The search text includes the closing quote, so a longer name that merely begins the same way
  // does not count as a match.
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(std::string::npos, page.find("<select name=\"sPPINPUT" + std::to_string(i) + "\">"));
  EXPECT_EQ(std::string::npos, page.find("sPPINPUT8"));
}

}  // namespace
}  // namespace qntest
