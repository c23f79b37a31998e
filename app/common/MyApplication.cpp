/*
 * Turns the command line into the fields of the application object. parseArgs looks each word up,
 * fetches its value and hands both to takeOption, which stores them or returns a negative result
 * that stops the parse. Options before the failing one stay applied, and a repeated option
 * overwrites its earlier value.
 */
#include "app/common/MyApplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "app/common/IPClogger.h"

namespace {

// Each value is the position of its word in kOptionWords, counted from 0, so a new option goes at
// the same place in both.
enum Option {
  kCore,
  kLog,
  kHelp,
  kQuestion,
  kAlsa,
  kCorelog,
  kLogudp,
  kFramebuf,
  kNoflip,
  kFpga,
  kCmd,
  kNoNetSetup
};

constexpr const char* kOptionWords =
    ":-core:-log:-help:-?:-alsa:-corelog:-logudp:-framebuf:-noflip:-fpga:-cmd:-noNetSetup";
// The position is stored as logMode, so the order matters: conso is 1 and both is 3, the two
// values with which IPClogger writes to the console.
constexpr const char* kLogModeWords = ":none:conso:syslog:both";

constexpr const char* kHelpText =
    "Parameters:\n"
    "  -core <host>\n"
    "     Specify the IP address or host name of the machine running the 'core'\n"
    "     process. Default is localhost (127.0.0.1).\n"
    "  -log <'none'|'conso'|'syslog'|'both'|'udp'>\n"
    "     Specify logging mode.\n"
    "  -logudp <IP>\n"
    "     Send logging info to this IP.\n"
    "  -alsa <device>\n"
    "     Specify ALSA device name for 'codec' process. Default is 'plughw:0,0'.\n"
    "  -corelog <number>\n"
    "     Specify log level for 'core' message dispatcher. 0=normal (default),\n"
    "     higher values turn on more logging.\n"
    "  -framebuf <addr>\n"
    "     Specify the absolute physical address if the video frame buffer for UI.\n"
    "  -noflip\n"
    "     When specified for UI graphics are not flipped to match the 480x640 LCD\n"
    "     display. Use this to see graphics on a regular monitor.\n";

// parseArgs asks this both when it fetches the value and when it steps on. An option missing here
// would have its value read as the next option.
bool takesValue(int option) {
  switch (option) {
    case kCore:
    case kLog:
    case kAlsa:
    case kCorelog:
    case kLogudp:
    case kFramebuf:
    case kCmd: return true;
    default: return false;
  }
}

// Strips every double quote at both ends and keeps those inside; a text of quotes alone becomes
// empty.
QNTastr withoutQuotes(const char* value) {
  const char* begin = value;
  const char* end = value + std::strlen(value);
  while (begin < end && *begin == '"') ++begin;
  while (end > begin && end[-1] == '"') --end;
  QNTastr text;
  text.assign(begin, static_cast<int>(end - begin));
  return text;
}

}  // namespace

int MyApplication::parseArgs(int argc, const char* const* argv) {
  QNTwordList options(kOptionWords, 0, -1);
  for (int pos = 1; pos < argc;) {
    const int option = options.find(argv[pos], false);
    if (option < 0) {
      std::printf("Unknown parameter '%s'\n", argv[pos]);
      std::fflush(stdout);
      return kUnknownParameter;
    }
    // An option that stands last has no value: it is taken as an empty one.
    const char* value = takesValue(option) && pos + 1 < argc ? argv[pos + 1] : nullptr;
    const int result = takeOption(option, value);
    if (result != 0) return result;
    // With a value missing at the end, pos goes one past argc, which still ends the loop.
    pos += takesValue(option) ? 2 : 1;
  }
  return 0;
}

int MyApplication::takeOption(int option, const char* value) {
  // A missing value becomes an empty text, so a final -core replaces the default host with an
  // empty one.
  const char* text = value != nullptr ? value : "";
  switch (option) {
    case kCore: coreHost = text; break;
    case kLog: {
      QNTwordList modes(kLogModeWords, 0, -1);
      const int mode = modes.find(text, false);
      if (mode < 0) {
        std::printf("Unknown logging mode '%s'\n", text);
        std::fflush(stdout);
        return kBadLogMode;
      }
      logMode = mode;
      break;
    }
    case kHelp:
    case kQuestion:
      std::fputs(kHelpText, stdout);
      std::fflush(stdout);
      return kHelpShown;
    case kAlsa: alsaDevice = text; break;
    // Text that does not start with a number gives level 0.
    case kCorelog: coreLogLevel = static_cast<int32_t>(std::strtol(text, nullptr, 10)); break;
    case kLogudp:
      // An address that does not resolve leaves the log collector unset: no UDP copy.
      if (value != nullptr) (void)logUdpAddr.setHost(value, kLogUdpPort);
      break;
    // Base 0 lets the prefix choose the radix: 0x10 gives 16, 010 gives 8 and 10 gives 10.
    case kFramebuf: frameBufAddr = static_cast<uint32_t>(std::strtoul(text, nullptr, 0)); break;
    case kNoflip: noFlip = 1; break;
    case kFpga: fpga = 1; break;
    // This fills the same field as -alsa, so the later of the two options wins.
    case kCmd: alsaDevice = withoutQuotes(text); break;
    case kNoNetSetup: noNetSetup = 1; break;
    default: break;
  }
  return 0;
}

// Both settings are process-wide, so they affect loggers and printers that already exist.
void MyApplication::useOlderLibrary() {
  IPClogger::setStampClock(IPClogger::StampClock::utc);
  QNTprint::setDoubleRule(QNTprint::DoubleRule::significantDigitsRule);
}
