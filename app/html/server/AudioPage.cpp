// The audio page: loop mode, input source and levels with the gain steps of the unit's
// audio interface (the AES/EBU option has other converters, so other steps and one more
// source), and the Tessline streams with the receive streams on offer.
#include <cstdio>
#include <string>
#include <vector>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "app/common/QNTvarTLinput.h"
#include "app/common/SysvarTable.h"
#include "app/common/WebSysvarTable.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

namespace {

using namespace QNNsysvar;

constexpr double kGainStepDb = 1.5;
constexpr const char* kLoopModes[] = {"Off", "Uncoded Loop", "Coded Loop", nullptr};
constexpr const char* kInputModes[] = {"Line Level", "Microphone Level",
                                       "Mic Level + Phantom Power", nullptr};
constexpr const char* kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
constexpr const char* kAesModes[] = {"48 kHz", "44.1 kHz", "32 kHz", "Sync to AES input", nullptr};
constexpr QNThtmlGen::ValueText kSourcesAesEbu[] = {
    {0, "Analog XLR"},          {1, "Tessline"}, {2, "AES/EBU"}, {3, "Tessline + fail-over"},
    {4, "AES/EBU + fail-over"}, {0, ""}};
// The values are written out because 2 is left out here while 3 keeps the meaning it has in the
// longer list. The first source also has the value 0, so the empty text, not the value, marks the
// end.
constexpr QNThtmlGen::ValueText kSourcesAnalog[] = {
    {0, "Analog XLR"}, {1, "Tessline"}, {3, "Tessline + fail-over"}, {0, ""}};

// A select's texts that live as long as the list.
class GainList {
 public:
  // steps texts from first in steps of 1.5 dB; with zeroPlain the 0 dB step reads "0 dB".
  GainList(double first, int steps, bool zeroPlain) {
    // Example: first -12.0 with 17 steps runs from "-12.0 dB" to "+12.0 dB"; first 35.5 with 16
    // steps ends at 35.5 + 1.5 * 15, "+58.0 dB".
    for (int i = 0; i < steps; ++i) {
      const double db = first + kGainStepDb * i;
      char text[24];
      // Multiples of 1.5 are exact in a double, so the comparison hits: -12.0 + 1.5 * 8 is exactly
      // 0. Without zeroPlain the same step would read "+0.0 dB".
      if (zeroPlain && db == 0.0) {
        std::snprintf(text, sizeof text, "0 dB");
      } else {
        std::snprintf(text, sizeof text, "%+.1f dB", db);
      }
      texts_.emplace_back(text);
    }
    // The pointers are taken only after the last text is in place, because a growing vector moves
    // its strings and would leave earlier pointers dangling.
    for (const std::string& t : texts_) pointers_.push_back(t.c_str());
    pointers_.push_back(nullptr);
  }
  // Valid only while this object lives. The pointers refer to its own strings, so a copied
  // GainList would still point into the original.
  const char* const* texts() const { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

int current(int32_t id) { return static_cast<int>(webNumber(id)); }

void receiveStreamRow(QNThtmlGen& gen) {
  // Yields null when TLRCV is not a QNTvarTLinput; the row then keeps its label and an empty field
  // cell, so the table stays well formed.
  auto* input = dynamic_cast<QNTvarTLinput*>(webSysvar(TLRCV));
  fieldRowStart(gen, "Tessline destination (input) stream number:");
  if (input != nullptr) {
    std::vector<QNTvarTLinput::LI> choices;
    // The result is compared with positions in choices, not with the stream values; a result
    // outside the list leaves no option marked.
    const int selected = input->makeChoices(choices);
    // Written by hand because the option values are texts, whereas the select rows of the form
    // builder work with an int as the current choice.
    gen << "<select name=\"" << input->name() << "\">\r\n";
    for (size_t i = 0; i < choices.size(); ++i) {
      gen << "<option value=\"" << choices[i].value.text() << "\"";
      if (static_cast<int>(i) == selected) gen << " selected=\"1\"";
      gen << ">" << choices[i].label.text() << "</option>\r\n";
    }
    gen << "</select>\r\n";
  }
  fieldRowEnd(gen);
}

}  // namespace

// Writes the page from top to bottom into a response obtained from the host, then finishes and
// returns it. The field cells are closed row by row, so a new row must leave the generator at the
// level where it found it.
QNThttpRhtml* audioPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  const bool aesEbu = host.hasAesEbu();
  // With the AES/EBU option the microphone gain runs from +23.5 to +47.5 dB in 17 steps, without
  // it from +35.5 to +58.0 dB in 16. Both lists must outlive the select rows that read their
  // pointers.
  const GainList micGains(aesEbu ? 23.5 : 35.5, aesEbu ? 17 : 16, false);
  // With the option the line gain runs from -12.0 to +12.0 dB and passes through "0 dB"; without
  // it from "+0.0 dB" to "+22.5 dB".
  const GainList lineGains(aesEbu ? -12.0 : 0.0, aesEbu ? 17 : 16, aesEbu);
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  // The temporary string lives until the call returns, which is enough because the action is
  // copied into the form's attributes.
  formTableStart(gen, std::string(page.url).c_str(), "get", 1);
  gen.script("/js", "jquery.min.js");
  gen.script("/js", "audio.js");

  sectionHeader(gen, "Audio Input", 2);
  selectRow(gen, "Audio Loop:", kLoopModes, webVar(LOOPMODE), current(LOOPMODE));
  selectValuesRow(gen, "Audio Input Source:", aesEbu ? kSourcesAesEbu : kSourcesAnalog,
                  webVar(INSRC), current(INSRC));
  selectRow(gen, "Analog Input Mode LEFT:", kInputModes, webVar(INLEVELL), current(INLEVELL));
  selectRow(gen, "Analog Input Mode RIGHT:", kInputModes, webVar(INLEVELR), current(INLEVELR));
  selectRow(gen, "Additional Microphone Gain", micGains.texts(), webVar(MICINGAINL),
            current(MICINGAINL));
  selectRow(gen, "Line Input Gain LEFT", lineGains.texts(), webVar(LINEINGAINL),
            current(LINEINGAINL));
  selectRow(gen, "Line Input Gain RIGHT", lineGains.texts(), webVar(LINEINGAINR),
            current(LINEINGAINR));
  // Left out entirely without the option, so the form then submits no value for AESMODE.
  if (aesEbu) selectRow(gen, "AES/EBU Output", kAesModes, webVar(AESMODE), current(AESMODE));

  sectionHeader(gen, "Tessline", 2);
  textRow(gen, "Unique source (output) stream number:", webVar(TLXMT), host.escaper());
  textRow(gen, "Tessline source stream name:", webVar(TLSRCNAME), host.escaper());
  selectRow(gen, "Tessline auto-backfeed:", kDisabledEnabled, webVar(AUTOBACKF),
            current(AUTOBACKF));
  receiveStreamRow(gen);
  textRow(gen, "Tessline destination stream name:", webVar(TLDSTNAME), host.escaper());
  applyRow(gen, 2);
  // Comes last, when the form, its table and the Apply row are still open.
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
