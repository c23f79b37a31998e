// The codec page: the coding profile select and the codec selector, whose script
// (codec.js) builds itself from the codec state and the codec descriptions that the
// page carries as JSON texts in data attributes of one division.
#include <string>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "app/common/CodingProfiles.h"
#include "app/common/SysvarTable.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

namespace {

using namespace QNNsysvar;

// One entry of the selector. mode is sent as "value" and is what identifies the codec; the
// position in the table only sets the order of the list.
struct CodecRecord {
  int mode;
  const char* name;
  const char* properties;  // JSON string bodies: inner quotes already escaped
  const char* usage;
};

// Shared by the three PCM entries, which differ only in mode and name.
constexpr const char* kPcmProperties =
    "Perfect quality, full bandwidth, low delay. No error concealment.";
// Two levels of escaping meet here: the source text \\\" becomes \" in the string, which JSON then
// reads as a quote inside the text. A bare quote would end the JSON string early.
constexpr const char* kPcmUsage =
    "Perfect audio for perfect connections. If you have the bandwidth and a perfect IP path "
    "(low jitter and no packet loss), this is the perfect \\\"algorithm\\\". Bit rate is not "
    "variable, but is fixed for given mono/stereo and bit-depth parameters.";

// The order is that of the offer, not of the modes: 4 stands before 3, and 12 before 6. The texts
// end up in an attribute delimited by single quotes, so an apostrophe in one of them would cut the
// attribute short.
constexpr CodecRecord kCodecs[] = {
    {0, "AAC-ELD",
     "Excellent quality for low bitrates, full audio range, mono or stereo, low delay. Error "
     "concealment.",
     "Live broadcasts of voice or music. Can use for music if necessary. Quick interaction with "
     "studio hosts and callers."},
    {2, "AAC-HE",
     "Excellent quality for low bitrates for voice and music. Full audio range. Relatively high "
     "delay. Error concealment.",
     "Music at lower bitrates. Best for one-way broadcasts where tight interaction with studio "
     "hosts or callers is not critical. Works at very low bitrates with some compromise in "
     "quality."},
    {4, "AAC",
     "Excellent, full-range audio quality for medium bitrates. Slightly higher delay. Error "
     "concealment.",
     "Music at medium bitrates. For the medium range of bitrates, this is the best codec to "
     "choose when a little delay is OK. Quality is fully \\\"awesome\\\", especially at 256 kbps "
     "and higher."},
    {3, "AAC-LD",
     "Excellent, full-range audio quality for medium bitrates. Low delay. Error concealment.",
     "Music/voice at medium bitrates. When medium bandwidth is available and interaction with "
     "studio hosts or callers is needed, this is a great choice."},
    {5, "MP2-AAC (Tidelink)",
     "A version of the AAC codec compatible with the Varkon Brisel Tidelink.",
     "Only for streaming AAC to a Brisel Tidelink."},
    {12, "MPEG Layer 2",
     "Excellent quality at medium-high bitrates. Very compatible with other brands of equipment.",
     "Music/voice at medium bitrates to other brands of codecs. Layer 2 is a great choice, "
     "especially for compatibility across different brands of codecs."},
    {6, "G.722 (mono only)",
     "Good voice quality (7 kHz) when low delay and compatibility is needed. Also called \\\"HD "
     "Voice\\\".",
     "Voice at low bitrate to other brands of codecs. Not \\\"high quality\\\", but much better "
     "than a standard telephone call. It is the most compatible low bitrate codec with other "
     "brands."},
    {7, "G.711-uLaw (mono only)", "Low quality, low delay mono voice. Only 3.3 kHz audio.",
     "This is a \\\"phone call\\\". Often used for compatibility for SIP (VoIP) calls to/from "
     "regular telephones."},
    {13, "aptX Enhanced",
     "Excellent quality, full audio bandwidth, low delay. Optional on some codecs.",
     "aptX Enhanced is primarily used in professional broadcast applications where low delay is "
     "desired and cascading coding algorithms may be encountered."},
    {9, "16bit-PCM (stereo only)", kPcmProperties, kPcmUsage},
    {10, "20bit-PCM (stereo only)", kPcmProperties, kPcmUsage},
    {11, "24bit-PCM (stereo only)", kPcmProperties, kPcmUsage},
};
// Adding or removing an entry stops the build until the count here is changed as well.
static_assert(sizeof kCodecs / sizeof kCodecs[0] == 12, "the selector offers twelve codecs");

// Adds the outer quotes only; the text must already be a valid JSON string body.
std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

// {"name":NAME,"value":N} of one variable.
std::string stateJson(int32_t id) {
  // For a variable named N that holds 3 this gives {"name":"N","value":3}. The name travels with
  // the value so that the script can submit a field under the variable's own name.
  return "{\"name\":" + quoted(webVar(id).name()) + ",\"value\":" + std::to_string(webNumber(id)) +
         "}";
}

// Turns the codec table into one JSON array, in table order.
std::string codecsJson() {
  std::string json = "[";
  for (const CodecRecord& codec : kCodecs) {
    // The text holds just the opening bracket before the first codec, so a length above 1 means
    // that a comma is due.
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + quoted(codec.name) + ",\"value\":" + std::to_string(codec.mode) +
            ",\"props\":" + quoted(codec.properties) + ",\"usage\":" + quoted(codec.usage) + "}";
  }
  return json + "]";
}

// Builds the attribute text of the selector's division: the name of the profile variable, one
// small JSON object per state variable, then the codec array. The attributes use single quotes
// because JSON needs the double quotes for itself.
std::string selectorAttributes() {
  // Pairs an attribute name with the variable it reports. The attribute names are the interface to
  // the script, so a renamed one has to change there too.
  static constexpr struct {
    const char* attribute;
    int32_t id;
  } kState[] = {{"data-selected-mode", TXMODE},       {"data-selected-minbr", sMINBR},
                {"data-selected-maxbr", sMAXBR},      {"data-selected-minbuf", sMINDECBUF},
                {"data-selected-maxbuf", sMAXDECBUF}, {"data-selected-codec", sENCMODE}};
  std::string text =
      std::string("id='jquerySectCodec' data-name-profile='") + webVar(sPROFILE).name() + "'";
  for (const auto& state : kState)
    text += std::string(" ") + state.attribute + "='" + stateJson(state.id) + "'";
  return text + " data-codecs='" + codecsJson() + "'";
}

// Writes the profile select. The value 0, "User Setting", is the one that the form processing
// stores in sPROFILE when a manual coding value changes.
void profileRow(QNThtmlGen& gen) {
  // The eight places take the user setting, at most six profiles and the closing pair; a longer
  // profile table needs a larger array.
  QNThtmlGen::ValueText choices[8] = {{0, "User Setting"}};
  int n = 1;
  // The profile table ends at the first entry whose id is zero or negative, so a real profile
  // needs a positive id. This also keeps 0 free for the user setting.
  for (const CodingProfile* p = codingProfileTable; p->word[CodingProfile::kId] > 0; ++p)
    choices[n++] = {p->word[CodingProfile::kId], p->name};
  choices[n] = {0, ""};
  openElement(gen, "tr", "");
  // The cells are opened by hand because fieldRowStart would fix the label cell at half the width.
  openElement(gen, "td", "style='text-align: left'");
  gen << "Coding Profile:";
  gen.close(1);
  openElement(gen, "td", "align='right'");
  gen.selectValues(webVar(sPROFILE).name(), choices, static_cast<int>(webNumber(sPROFILE)));
  // Closes the field cell and the row, the same two levels that fieldRowStart leaves open.
  fieldRowEnd(gen);
}

}  // namespace

// Builds the page around a single division for the script. The server itself writes only the
// profile select as a form field; the other coding values reach the browser as data attributes.
QNThttpRhtml* codecPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  host.startFramedPage(gen, page, 0, nullptr, false);
  for (const char* sheet : {"jquery-ui.css", "common.css", "codec.css"})
    gen.styleSheet("/css", sheet);
  for (const char* script : {"jquery.min.js", "jquery-ui.codec.min.js", "common.js", "codec.js"})
    gen.script("/js", script);
  gen << "<BR>";
  formTableStart(gen, std::string(page.url).c_str(), "get", 1);
  sectionHeader(gen, "Codec Selector", 2);
  profileRow(gen);
  openElement(gen, "tr", "");
  // Spans both columns, matching the two cells of the profile row above.
  openElement(gen, "td", "class='center' colspan=2");
  // The attribute string is a temporary that lives until openElement has written it.
  openElement(gen, "div", selectorAttributes().c_str());
  // The message is placed inside the division, so it is what the user sees when no script replaces
  // the content.
  gen.color(0xFF0000);
  gen.bold();
  gen << "Your browser does not support the codec selector. Please upgrade!<br>"
      << "This page is best viewed with the latest version of Chrome or Firefox.";
  // The count must match what is open at this point; another nested element here needs a higher
  // one, or the next row would land inside this cell.
  gen.close(5);  // the two spans, the division, the cell and the row
  gen << "\r\n";
  applyRow(gen, 2);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
