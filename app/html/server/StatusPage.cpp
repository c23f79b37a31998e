// The status page ("/status", also "/"): a framed page around the status fragment,
// which the page's script fetches again every 3 s, and the audio meters below it. No
// login: the page and its fragment are answered before the access check, so every
// text from outside (peer name, directory server, serial device) is written escaped.
#include "html/server/StatusPage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/files/QNTlinuxInfo.h"
#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/CodecTables.h"
#include "app/common/IfcStatus.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/vars/HVmanager.h"
#include "html/vars/WebText.h"

namespace {

// Opens tbody as well as table, so each use must be closed with kTableEnd, which ends both.
constexpr const char* kInnerTable =
    "<table class='vartable fullwide' cellpadding=1 style='border-spacing:6px 0px;'><tbody>\r\n";
constexpr const char* kTableEnd = "</tbody></table>\r\n";
constexpr const char* kLabelCell = "<td style='text-align: left; font-weight: bold;'>";
constexpr const char* kValueStyle = "style='text-align: right;'";
// The connection table has three columns (label, receive, transmit); a row with a single value
// spans the last two.
constexpr const char* kWideValueStyle = "colspan='2' style='text-align: right;'";
constexpr const char* kColumnHeader = "<td style='text-align: right; font-weight: bold;'>";
constexpr const char* kUnavailable = "unavailable";
// The leading space matters: valueRow writes this directly after the style attribute inside the
// same td tag.
constexpr const char* kRedBold = " class='bold red'";
constexpr int kHotCelsius = 85;
constexpr int kTemperatureDivisor = 1000;
constexpr int64_t kClockPollUs = 50'000;
// One hour in microseconds; a clock source noted this long ago or longer is left out of the list.
constexpr int64_t kMasterAgeUs = 3'600'000'000LL;
constexpr int64_t kUsPerSecond = 1'000'000;
constexpr uint32_t kFailOverRed = 0xFF0000;
// The page's script fetches the fragment again at this period.
constexpr int64_t kRefreshPeriodUs = 3'000'000;

// The last poll of the audio-network clock, shared by every request of the process.
struct ClockPoll {
  // Zero means no poll has been made yet and forces the first one.
  int64_t time = 0;
  // As audioTable reads it: -1 is shown as several clocks, 1 as a good one, other values as none;
  // 0 also drops the row of clock sources.
  int result = 0;
};
ClockPoll clockPoll;

// "UP & RUNNING" is 0, "Multiple Gateways!" 9.
QNTwordList& ifcStatusTexts() {
  // Built on the first call and kept for the rest of the process, so the status row only looks
  // words up.
  static QNTwordList words(ifcStateWords, 0, -1);
  return words;
}

// Gives null for a state beyond the table (5 and up), which audioTable turns into "Unknown (5)".
// States 1 and 3 are the Tessline inputs, and audioTable tests for these two numbers when the
// clock is missing, so a change of order here must be followed there.
const char* inputText(uint32_t state) {
  static constexpr const char* kInputs[] = {"Analog XLR", "Tessline", "AES/EBU XLR", "Tessline",
                                            "AES/EBU XLR"};
  return state < sizeof kInputs / sizeof kInputs[0] ? kInputs[state] : nullptr;
}

// One row of a label and one value; cellClass is written into the value cell as it is.
void valueRow(QNThtmlGen& gen, const char* label, const std::string& value,
              const char* cellClass = "", const char* style = kValueStyle) {
  // The value goes out as raw HTML. Callers rely on that for "&deg;" and "<BR>", so text from
  // outside has to pass through escaped() before it gets here.
  gen << "<tr>" << kLabelCell << label << "</td><td " << style << cellClass << ">" << value.c_str()
      << "</td></tr>\r\n";
}

// The three-column counterpart of valueRow, for numbers only, which need no escaping.
void pairRow(QNThtmlGen& gen, const char* label, int64_t receive, int64_t transmit) {
  gen << "<tr>" << kLabelCell << label << "</td><td " << kValueStyle << ">"
      << std::to_string(receive).c_str() << "</td><td " << kValueStyle << ">"
      << std::to_string(transmit).c_str() << "</td></tr>\r\n";
}

std::string codecName(uint32_t codec) {
  const char* name = codecModeName(static_cast<int32_t>(codec));
  // The fallback is already written with entities because its caller puts it into the page without
  // escaping.
  return name != nullptr ? name : "&lt;unknown&gt;";
}

// Takes two consecutive words in tenths of a dB. The division drops the tenth towards zero: -125
// gives -12, and -5 gives 0 without a sign.
std::string levels(const int32_t* words) {
  return std::to_string(words[0] / 10) + " : " + std::to_string(words[1] / 10) + " dB";
}

// Declared ahead because statusPage, outside this namespace, calls the fragment before the tables
// are defined.
void statusFragment(PageHost& host, QNThtmlGen& gen);
void connectionTable(PageHost& host, QNThtmlGen& gen, int64_t now);
void systemTable(PageHost& host, QNThtmlGen& gen, int64_t now);
void audioTable(PageHost& host, QNThtmlGen& gen, int64_t now);
void interfaceTable(PageHost& host, QNThtmlGen& gen);

}  // namespace

// Answers in one of two forms: with the argument sUPDATE=1 only the bare fragment, otherwise the
// whole framed page with the same fragment inside the span "updateStatus". Both go through
// statusFragment, so the first display and each later refresh have the same markup. The span's id
// and the query in the script below must stay in step with this function.
QNThttpRhtml* statusPage(PageHost& host, const HtmlPage& page, GetFormResult& form) {
  QNThttpRhtml* response = host.newHtmlResponse();
  const QNThttpRequest& request = form.request;
  for (int i = 0; i < request.argumentCount(); ++i) {
    const QNThttpRequest::Argument argument = request.argument(i);
    // Name and value are both tested for null first, since strcmp must not be given a null
    // pointer.
    if (argument.name != nullptr && std::strcmp(argument.name, "sUPDATE") == 0 &&
        argument.value != nullptr && std::strcmp(argument.value, "1") == 0) {
      statusFragment(host, *response);
      response->finish(QNThttpResponse::kStatusOk);
      return response;
    }
  }
  host.startFramedPage(*response, page, 0, nullptr, true);
  *response << "<BR><center><span class='wrapper' id='updateStatus'>";
  statusFragment(host, *response);
  *response << "</span></center><BR>\r\n";
  *response << "<table class='vartable'><tbody>\r\n";
  sectionHeader(*response, "Audio Meters", 2);
  *response << "<tr><td class='wrapper' id='meterDiv'></td></tr>\r\n" << kTableEnd;
  // Both script files are named before the inline scripts below, which call R7ajax_init and
  // meters_init.
  response->script("/js", "ajax.js");
  response->script("/js", "meters.js");
  *response << "<script type='text/javascript'>R7ajax_init('updateStatus', null, '/status?"
            << "sUPDATE"
            << "=1', 3000);</script>\r\n"
            << "<script type='text/javascript'>meters_init('meterDiv');</script>\r\n";
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

namespace {

// Escapes text for HTML, taking null as empty. The host's escaper is shared and holds its last
// result, so that result is copied into a string here; a caller can then join several texts
// without one conversion disturbing another.
std::string escaped(PageHost& host, const char* text) {
  (void)host.escaper().convert(text != nullptr ? text : "");
  return host.escaper().result() != nullptr ? host.escaper().result() : "";
}

// Lays four tables into an outer one: the connection on the left, system and audio one above the
// other on the right, the interfaces across both columns below. The time is taken once and passed
// on, so durations and ages in one fragment refer to the same moment.
void statusFragment(PageHost& host, QNThtmlGen& gen) {
  const int64_t now = QNFtickUs();
  gen << "<table cellpadding='4px'><tbody>\r\n<tr class='topalign'><td>\r\n" << kInnerTable;
  connectionTable(host, gen, now);
  gen << kTableEnd << "</td><td>\r\n" << kInnerTable;
  systemTable(host, gen, now);
  gen << kTableEnd << "<BR>\r\n" << kInnerTable;
  audioTable(host, gen, now);
  gen << kTableEnd << "</td></tr>\r\n<tr><td colspan=2>\r\n" << kInnerTable;
  interfaceTable(host, gen);
  gen << kTableEnd << "</td></tr>\r\n</tbody></table>\r\n";
}

void connectionTable(PageHost& host, QNThtmlGen& gen, int64_t now) {
  sectionHeader(gen, "Connection Status", 3);
  // A connect tick of zero stands for no connection.
  const bool connected = host.vars()->connectTick != 0;
  // Green while connected, red when a peer is set but there is no connection, plain when there is
  // no peer either.
  const char* statusClass = connected                            ? " class='bold green'"
                            : host.vars()->callPeer.length() > 0 ? kRedBold
                                                                 : "";
  valueRow(gen, "Connection Status:", escaped(host, host.vars()->callStatus.text()), statusClass,
           kWideValueStyle);
  valueRow(gen, "Connection Peer:", escaped(host, host.vars()->callPeer.text()), "",
           kWideValueStyle);
  // Left empty without a connection; otherwise the zero tick would be shown as a duration counted
  // from the start of the clock.
  valueRow(gen, "Connected for:",
           connected ? durationText(now - static_cast<int64_t>(host.vars()->connectTick)) : "", "",
           kWideValueStyle);
  gen << "<tr>" << kColumnHeader << "&nbsp;</td>" << kColumnHeader << "Receive</td>"
      << kColumnHeader << "Transmit</td></tr>\r\n";
  const StreamStats& rx = host.vars()->rcvStats;
  const StreamStats& tx = host.vars()->xmtStats;
  pairRow(gen, "Total frames:", rx.stats.frames, tx.stats.frames);
  pairRow(gen, "Buffered frames:", rx.stats.buffered, tx.stats.buffered);
  pairRow(gen, "Minimum buffer (frames):", rx.stats.minBuffered, tx.stats.minBuffered);
  pairRow(gen, "Lost frames:", rx.stats.lost, tx.stats.lost);
  pairRow(gen, "Concealed frames:", rx.stats.concealed, tx.stats.concealed);
  pairRow(gen, "Dropped frames:", rx.stats.dropped, tx.stats.dropped);
  pairRow(gen, "Bitrate (bit/sec):", rx.stats.aux, tx.stats.aux);
  pairRow(gen, "Samplerate (Hz):", rx.sampleRate, tx.sampleRate);
  pairRow(gen, "Audio channels:", rx.channels, tx.channels);
  // Written by hand because pairRow takes numbers, and the codec is shown by name.
  gen << "<tr>" << kLabelCell << "Coding Mode:</td><td " << kValueStyle << ">"
      << codecName(rx.codec).c_str() << "</td><td " << kValueStyle << ">"
      << codecName(tx.codec).c_str() << "</td></tr>\r\n";
}

// Reads temperature and uptime through the figures kept in the host's state, so several browsers
// asking at once cause one reading per refresh period. The remaining rows are taken afresh for
// each request.
void systemTable(PageHost& host, QNThtmlGen& gen, int64_t now) {
  sectionHeader(gen, "System Info", 2);
  StatusPageState::MachineFigures& m = host.statusState().machine;
  // Figures read at 10,000,000 us serve until 12,999,999 and are read again at 13,000,000. The
  // last test covers a clock that stands before the time of the reading, which would otherwise
  // keep old figures for long.
  if (!m.read || now - m.readAt >= kRefreshPeriodUs || now < m.readAt) {
    m.temperature = QNTlinuxInfo().cpuTemperatureCF(&m.celsius, &m.fahrenheit, kTemperatureDivisor);
    m.uptimeMs = QNTlinuxInfo::uptimeMs(host.statusState().uptimeFile.c_str());
    m.readAt = now;
    m.read = true;
  }
  // Zero is the success result. With another result the two degree values are not used, so
  // whatever an earlier reading left in them is not shown. The value turns red above 85 degrees,
  // not at 85.
  if (m.temperature == 0) {
    valueRow(gen, "CPU Temperature:",
             std::to_string(m.celsius) + "&deg;C / " + std::to_string(m.fahrenheit) + "&deg;F",
             m.celsius > kHotCelsius ? kRedBold : "");
  } else {
    valueRow(gen, "CPU Temperature:", kUnavailable);
  }
  const int64_t uptime = m.uptimeMs;
  // Uptime is in milliseconds and durationText takes microseconds, hence the factor: 61,000 ms
  // becomes 61,000,000 us. A negative uptime marks a failed reading.
  valueRow(gen, "Uptime:", uptime >= 0 ? durationText(uptime * 1000) : kUnavailable);
  valueRow(gen, "Current time:", dateTimeText(QNTti64::now()) + " UTC");
  valueRow(gen, "RS232 Adapter:",
           escaped(host, host.htmlClient() ? host.htmlClient()->rs232Text.text() : ""));
  if (host.hasAesEbu() && host.htmlClient() != nullptr) {
    const AESinfo& aes = host.htmlClient()->aesInfo;
    std::string input = "None";
    // Without lock the text stays "None". With lock the measured rate is added only when it
    // differs, as in "48000 Hz (measured 47998 Hz)".
    if (aes.lock != 0) {
      input = std::to_string(aes.rateIndex) + " Hz";
      if (aes.rateIndex != aes.sampleRate)
        input += " (measured " + std::to_string(aes.sampleRate) + " Hz)";
    }
    valueRow(gen, "AES/EBU Input:", input);
    // Losing lock and regaining it are two changes, so the count is halved; 5 changes show as 2.
    valueRow(gen, "AES/EBU Lock losses:", std::to_string(aes.lockChanges / 2));
  }
  std::string directory = "(none)";
  // An address of zero leaves "(none)". Only the server's name needs escaping, as the address is
  // formatted from a number.
  if (host.htmlClient() != nullptr && host.htmlClient()->regServerIp != 0) {
    directory = dottedQuad(host.htmlClient()->regServerIp);
    if (host.htmlClient()->regServerName.length() > 0)
      directory += " (" + escaped(host, host.htmlClient()->regServerName.text()) + ")";
  }
  valueRow(gen, "TAVIX Server:", directory);
  valueRow(gen, "SIP Server:",
           std::to_string(host.vars()->sipStatus) + ", " +
               dateTimeText(host.vars()->sipStatusTime) + " UTC");
}

void audioTable(PageHost& host, QNThtmlGen& gen, int64_t now) {
  sectionHeader(gen, "Audio / Tessline", 2);
  // The block is read as 32-bit words: the first two are the output levels, the next two the input
  // levels. A null block shows both rows as unavailable.
  const auto* meters = static_cast<const int32_t*>(host.meterBlock());
  valueRow(gen, "Audio Output Level:", meters != nullptr ? levels(meters) : kUnavailable);
  valueRow(gen, "Audio Input Level:", meters != nullptr ? levels(meters + 2) : kUnavailable);
  // Without a client the state falls back to 0, which is shown as "Analog XLR".
  const uint32_t input = host.htmlClient() != nullptr ? host.htmlClient()->inputState : 0;
  const char* known = inputText(input);
  const std::string inputName =
      known != nullptr ? known : "Unknown (" + std::to_string(input) + ")";
  gen << "<tr>" << kLabelCell << "Current Audio Input:</td><td " << kValueStyle << ">";
  // Compares the input in use with the configured one and marks a difference in bold red. The
  // numbers are compared, not the names: state 3 against a setting of 1 is marked although both
  // read "Tessline".
  if (static_cast<int64_t>(input) !=
      std::strtoll(host.vars()->textById(QNNsysvar::INSRC).text(), nullptr, 10)) {
    gen.color(kFailOverRed);
    gen.bold();
    gen << inputName.c_str();
    // Closes both elements opened above, bold and colour.
    gen.close(2);
  } else {
    gen << inputName.c_str();
  }
  gen << "</td></tr>\r\n";

  // Polls at most about once per 50 ms; requests in between show the stored result. The time is
  // stored after the poll, using the fragment's own start time.
  if (clockPoll.time == 0 || now - clockPoll.time > kClockPollUs) {
    (void)host.statusState().clockQuery.noteMaster(static_cast<uint64_t>(now));
    clockPoll.result = host.statusState().clockQuery.poll();
    clockPoll.time = now;
  }
  if (clockPoll.result == -1) {
    valueRow(gen, "Tessline Clock:", "Multiple", " class='bold orange'");
  } else if (clockPoll.result == 1) {
    valueRow(gen, "Tessline Clock:", "OK");
  } else {
    // A missing clock is red only when a Tessline input (1 or 3) is in use.
    valueRow(gen, "Tessline Clock:", "None", input == 1 || input == 3 ? kRedBold : "");
  }
  if (clockPoll.result == 0) return;
  std::string sources;
  const QNTvector2<QNTtlClockQuery::IPinfo>& masters = host.statusState().clockQuery.masters();
  for (int i = 0; i < masters.count(); ++i) {
    const QNTtlClockQuery::IPinfo& master = *masters.at(i);
    const int64_t age = now - static_cast<int64_t>(master.value);
    // Entries stamped later than this fragment's time, or an hour old and more, are skipped.
    if (age < 0 || age >= kMasterAgeUs) continue;
    const int64_t seconds = age / kUsPerSecond;
    char text[32];
    // Minutes and two-digit seconds: an age of 125,000,000 us is 125 s and reads "2:05". The limit
    // of one hour keeps this at "59:59" or below.
    std::snprintf(text, sizeof text, "%lld:%02d", static_cast<long long>(seconds / 60),
                  static_cast<int>(seconds % 60));
    sources += dottedQuad(master.address) + " (" + text + " ago)<BR>\r\n";
  }
  valueRow(gen, "Clock sources:", sources);
}

void interfaceTable(PageHost& host, QNThtmlGen& gen) {
  sectionHeader(gen, "Network Interface Status", 5);
  gen << "<tr>" << kColumnHeader << "&nbsp;</td>";
  // The names follow the index of the interface records, so their order and number must match
  // IfcStatus::kInterfaces. The section header's 5 is the label column plus these four.
  for (const char* name : {"LAN", "WAN", "Wifi/WLAN", "EVDO/UMTS"})
    gen << kColumnHeader << name << "</td>";
  gen << "</tr>\r\n";
  // Stands in when there is no client, so the table keeps its shape and shows zero addresses.
  static const IfcStatus kNone[IfcStatus::kInterfaces] = {};
  const IfcStatus* records = host.htmlClient() != nullptr ? host.htmlClient()->ifcStatus : kNone;
  // True only when neither a TAVIX nor a SIP server is configured; it is an input to the status
  // evaluation below.
  const bool noServer = host.vars()->textById(QNNsysvar::TAVIXSERVER).length() == 0 &&
                        host.vars()->textById(QNNsysvar::SIPSERVER).length() == 0;
  // Writes one label and then calls value once per interface. The text is written unescaped, so a
  // callback returning words with special characters must escape them itself.
  auto row = [&](const char* label, auto value) {
    gen << "<tr>" << kLabelCell << label << "</td>";
    for (int i = 0; i < IfcStatus::kInterfaces; ++i)
      gen << "<td " << kValueStyle << ">" << value(i).c_str() << "</td>";
    gen << "</tr>\r\n";
  };
  row("IP Address:", [&](int i) { return dottedQuad(records[i].address); });
  row("Network Mask:", [&](int i) { return dottedQuad(records[i].netmask); });
  row("Gateway IP:", [&](int i) { return dottedQuad(records[i].gateway); });
  row("MAC address:", [&](int i) {
    QNTmacAddr mac;
    mac.setU64(records[i].mac);
    char text[QNTmacAddr::kTextSize];
    // Returned as a string because the text buffer ends with this call.
    return std::string(mac.toText(text));
  });
  row("DHCP enabled:", [&](int i) { return std::string(records[i].dhcp != 0 ? "yes" : "no"); });
  // The evaluation receives the whole array with an index, not just one record.
  row("Status", [&](int i) {
    // "UP & RUNNING" needs its ampersand escaped.
    return escaped(
        host, ifcStatusTexts().word(IfcStatus::evaluate(records, i, noServer), "Unknown status"));
  });
}

}  // namespace
