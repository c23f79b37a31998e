// The system page: the NTP server, the time zone, the manual time with the outcome of the
// last setting, the unit password (never shown: the placeholder keeps it), and the
// front panel's defaults.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "app/common/SysvarTable.h"
#include "html/server/FormBuilder.h"
#include "html/server/GetForm.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

namespace {

using namespace QNNsysvar;

// Must equal the number of offsets below. A larger number would fill the array up with zeros, each
// appearing as another "UTC" choice; a smaller one does not compile.
constexpr int kZones = 43;
// Minutes east of UTC.
constexpr int kZoneOffsets[kZones] = {
    -720, -660, -600, -570, -540, -480, -420, -360, -300, -270, -240, -210, -180, -150, -120,
    -60,  0,    60,   120,  180,  210,  240,  270,  300,  330,  345,  360,  390,  420,  480,
    510,  525,  540,  570,  600,  630,  660,  690,  720,  765,  780,  825,  840};
constexpr const char* kPasswordLabel = "New password (5 to 8 characters):";
constexpr const char* kStatusPages[] = {"Last Shown",
                                        "Overview",
                                        "Call Status + GPIOs",
                                        "Call Status + Codec Mode",
                                        "LAN Interface Info",
                                        "WAN Interface Info",
                                        "Wi-Fi/WLAN Info",
                                        "EVDO/UMTS Info",
                                        nullptr};
constexpr const char* kBlanking[] = {
    "Never - NOT RECOMMENDED", "5 sec", "1 min", "10 min", "1 hour", nullptr};

// "UTC", or "UTC " with the sign and the offset as hhmm.
std::string zoneText(int minutes) {
  if (minutes == 0) return "UTC";
  // Split without the sign, since the remainder of a negative number would be negative too: -210
  // gives 3 and 30 and reads "UTC -0330", 345 reads "UTC +0545".
  const int magnitude = std::abs(minutes);
  char text[16];
  std::snprintf(text, sizeof text, "UTC %c%02d%02d", minutes < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return text;
}

// Fills the field with the placeholder in place of a password, so the stored one never reaches the
// page.
void newPasswordRow(QNThtmlGen& gen, const char* label, const char* field) {
  openElement(gen, "tr", "");
  openElement(gen, "td", "style='text-align: left'");
  gen << label;
  gen.close(1);
  openElement(gen, "td", "style='text-align: right;'");
  gen.textInput(field, kUntouchedPassword, true, nullptr);
  fieldRowEnd(gen);
}

// Colours the label by the outcome of the last password change: red for 1, green for 2, plain
// otherwise. The coloured texts are static because the returned pointer must outlive this call.
const char* firstPasswordLabel(int32_t passwordResult) {
  static const std::string red =
      std::string("<span style=\"color: rgb(255, 0, 0);\">") + kPasswordLabel + "</span>";
  static const std::string green =
      std::string("<span style=\"color: rgb(0, 128, 0);\">") + kPasswordLabel + "</span>";
  if (passwordResult == 1) return red.c_str();
  if (passwordResult == 2) return green.c_str();
  return kPasswordLabel;
}

}  // namespace

QNThttpRhtml* systemPage(PageHost& host, const HtmlPage& page, GetFormResult& form) {
  // Owns the texts that the entries in zones only point to, so it has to live until the timezone
  // row is written.
  std::vector<std::string> zoneTexts;
  std::vector<QNThtmlGen::ValueText> zones;
  for (int offset : kZoneOffsets) zoneTexts.push_back(zoneText(offset));
  // A separate loop on purpose: while zoneTexts still grows, its strings may move and pointers
  // taken earlier would dangle.
  for (int i = 0; i < kZones; ++i) zones.push_back({kZoneOffsets[i], zoneTexts[i].c_str()});
  // Ends the list. Its value 0 is also that of UTC, so only the empty text tells the two apart.
  zones.push_back({0, ""});

  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  formTableStart(gen, "/system", "get", 1);
  sectionHeader(gen, "Time Configuration", 2);
  textRow(gen, "NTP Server:", webVar(NTPSERVER), host.escaper());
  selectValuesRow(gen, "Timezone:", zones.data(), webVar(TIMEZONE),
                  static_cast<int>(webNumber(TIMEZONE)));
  fieldRowStart(gen, "Set Time Manually (yyyy-mm-dd hh:mm):");
  (void)host.escaper().convert(setTimeResult.text());
  // Uses the escaper's result straight after the conversion, before another row converts its own
  // text with the same escaper.
  gen.textInput("sSETTIME", host.escaper().result(), false, nullptr);
  fieldRowEnd(gen);
  sectionHeader(gen, "User password", 2);
  // Only the first of the two password rows carries the coloured outcome.
  newPasswordRow(gen, firstPasswordLabel(form.passwordResult), "sPASSWD1");
  newPasswordRow(gen, "Retype new password:", "sPASSWD2");
  sectionHeader(gen, "Front Panel", 2);
  selectRow(gen, "Default Status Page:", kStatusPages, webVar(DEFSTATUS),
            static_cast<int>(webNumber(DEFSTATUS)));
  selectRow(gen, "Display Blanking Timeout:", kBlanking, webVar(SCREENTIMO),
            static_cast<int>(webNumber(SCREENTIMO)));
  applyRow(gen, 2);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
