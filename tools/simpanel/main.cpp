// simpanel: the simulated board's front panel from the command line (see README.md).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "platform/board/Board.h"
#include "platform/portio/sim/SimPanel.h"
#include "tools/simpanel/hands/SimPanelHands.h"

using platform::SimPanel;

namespace {

constexpr const char* kUsage =
    "usage: simpanel COMMAND [ARGS] [OPTIONS]\n"
    "  configure [--type-d000 N] [--version-d000 N] [--type-0a00 N] [--version-0a00 N]\n"
    "            [--controller N] [--panel N] [--faults N]   a fresh panel of this board\n"
    "  press KEY | release KEY | click KEY [--hold MS]       KEY 0-11, 14, 15, 16-18, 19\n"
    "  turn main|headphone STEPS [--hold MS]                 STEPS < 0 turns back\n"
    "  state                                                 the panel's state\n"
    "  oled FILE [--scale N]                                 what the OLED shows, as PNG\n"
    "  frame FILE [--scale N]                                the frame buffer, as PNG\n";

// Status 2 stands for a wrong command line, 1 for a correct one that could not be carried out.
int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Base 0 lets strtol take the notation from the prefix: "0x3C" is 60 and "010" is 8. Empty text
// and trailing characters, as in "4x", are refused, but value is overwritten even then.
bool number(const std::string& text, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return !text.empty() && *end == '\0';
}

// The words after the command: positional arguments and --name value options.
struct Args {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, long>> options;
  // Cleared by option() on a value out of range and never set again, so one check after the last
  // option() call covers them all.
  bool ok = true;

  // The option's value, or fallback; the value must lie in [low, high].
  long option(const std::string& name, long fallback, long low, long high) {
    // The first match decides, so of an option given twice the earlier value counts.
    for (const auto& [n, v] : options) {
      if (n != name) continue;
      if (v < low || v > high) {
        std::fprintf(stderr, "simpanel: --%s must lie in %ld..%ld\n", name.c_str(), low, high);
        ok = false;
      }
      // A value out of range is returned as well, so callers check ok before they act on it. This
      // also lets configure() report each bad option in a single run.
      return v;
    }
    return fallback;
  }
  // Every option given is one of names.
  bool onlyOptions(const std::vector<std::string>& names) const {
    for (const auto& [n, v] : options) {
      bool known = false;
      for (const std::string& k : names) known = known || k == n;
      if (!known) {
        std::fprintf(stderr, "simpanel: unknown option --%s\n", n.c_str());
        return false;
      }
    }
    return true;
  }
};

// Splits the words without knowing the commands; each command checks names and counts itself.
// "turn main -2 --hold 1" becomes the positionals "main" and "-2" and the option hold = 1.
bool parse(int argc, char** argv, Args& args) {
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    // Only two dashes start an option, which keeps a negative step count such as "-2" positional.
    if (word.rfind("--", 0) != 0) {
      args.positional.push_back(word);
      continue;
    }
    long value = 0;
    // There are no bare switches: the next word must exist and be a number. A negative one parses
    // here and is left to the range check in option().
    if (i + 1 >= argc || !number(argv[i + 1], value)) {
      std::fprintf(stderr, "simpanel: %s needs a number\n", word.c_str());
      return false;
    }
    args.options.emplace_back(word.substr(2), value);
    // Steps over the value just taken, which would otherwise be read again as a positional.
    ++i;
  }
  return true;
}

int configure(Args& args) {
  if (!args.positional.empty() ||
      !args.onlyOptions({"type-d000", "version-d000", "type-0a00", "version-0a00", "controller",
                         "panel", "faults"})) {
    return usage();
  }
  // Starts from the defaults, not from the board's present configuration, and each field is its
  // own fallback. An option left out therefore resets that field to its default.
  platform::SimPanelConfig c;
  const auto byte = [&](const char* name, uint8_t fallback) {
    return static_cast<uint8_t>(args.option(name, fallback, 0, 255));
  };
  c.typeAtD000 = byte("type-d000", c.typeAtD000);
  c.versionAtD000 = byte("version-d000", c.versionAtD000);
  c.typeAt0A00 = byte("type-0a00", c.typeAt0A00);
  c.versionAt0A00 = byte("version-0a00", c.versionAt0A00);
  c.controllerId = byte("controller", c.controllerId);
  c.panelId = byte("panel", c.panelId);
  c.faults = byte("faults", c.faults);
  // Comes before the board is touched, so one bad value leaves the old panel as it was.
  if (!args.ok) return 2;
  SimPanel::configure(c);
  return 0;
}

SimPanelHands hands(Args& args) {
  // Returns an object even for a refused hold; the callers look at args.ok before they move
  // anything with it.
  return SimPanelHands(std::chrono::milliseconds(args.option("hold", 100, 1, 60000)));
}

int key(const std::string& command, Args& args) {
  long code = -1;
  // The count is tested first because the later terms read positional[0]; number() must also run
  // before isKey() uses code.
  if (args.positional.size() != 1 || !args.onlyOptions({"hold"}) ||
      !number(args.positional[0], code) || !SimPanelHands::isKey(static_cast<int>(code))) {
    if (args.positional.size() == 1)
      std::fprintf(stderr, "simpanel: no key %s\n", args.positional[0].c_str());
    return usage();
  }
  SimPanelHands h = hands(args);
  if (!args.ok) return 2;
  const int c = static_cast<int>(code);
  // press() and release() fail only for codes that isKey() rejects, and those have been turned
  // away above.
  if (command == "press") return h.press(c) ? 0 : 1;
  if (command == "release") return h.release(c) ? 0 : 1;
  return h.click(c) ? 0 : 1;
}

// The limits on steps keep the cast to int exact and the run finite: at the default hold of 100
// ms, 10000 steps take about 1000 seconds. Zero steps are accepted and change nothing.
int turn(Args& args) {
  long steps = 0;
  if (args.positional.size() != 2 || !args.onlyOptions({"hold"}) ||
      !number(args.positional[1], steps) || steps < -10000 || steps > 10000) {
    return usage();
  }
  const std::string& which = args.positional[0];
  if (which != "main" && which != "headphone") return usage();
  SimPanelHands h = hands(args);
  if (!args.ok) return 2;
  h.turn(which == "main" ? SimPanelHands::Knob::kMain : SimPanelHands::Knob::kHeadphone,
         static_cast<int>(steps));
  return 0;
}

int state(Args& args) {
  if (!args.positional.empty() || !args.options.empty()) return usage();
  // The tool's test compares this output as a whole, so a changed word, order or number width
  // breaks it.
  std::printf("display on: %s\n", SimPanel::displayOn() ? "yes" : "no");
  std::printf("all lit: %s\n", SimPanel::allPixelsOn() ? "yes" : "no");
  std::printf("contrast: %d\n", SimPanel::brightness());
  std::printf("control byte: 0x%02X\n", SimPanel::controlByte());
  std::printf("outputs: 0x%02X\n", SimPanel::outputs());
  std::printf("inputs: 0x%08X\n", SimPanel::inputs());
  return 0;
}

// Both pictures share the checks and the error report; they differ in the source, the OLED's
// content in the board's state or the shared frame segment.
int picture(const std::string& command, Args& args) {
  if (args.positional.size() != 1 || !args.onlyOptions({"scale"})) return usage();
  const int scale = static_cast<int>(args.option("scale", 1, 1, 16));
  if (!args.ok) return 2;
  const std::string& file = args.positional[0];
  int result = 0;
  if (command == "oled") {
    result = SimPanel::writePng(file, scale);
  } else {
    // A reader: when no panel holder made the segment, it is not the frame buffer, and
    // this reader, being its creator, removes it again.
    QNTsharedMem segment(kShmPanelFrameKey, kShmPanelFrameBytes);
    if (segment.address == nullptr || segment.created()) {
      std::fputs("simpanel: the frame buffer is unavailable (no front-panel program holds it)\n",
                 stderr);
      return 1;
    }
    // Has to run inside this block, since segment goes out of scope at its end; result is declared
    // outside to carry the outcome on.
    result = SimPanel::writeFramePng(file, static_cast<const uint32_t*>(segment.address), scale);
  }
  if (result != 0) {
    std::fprintf(stderr, "simpanel: cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  // Asked before the command is looked at, so on another board even a mistyped command ends here
  // with 1.
  if (!platform::isSimulated()) {
    std::fputs("simpanel: works on the simulated board only\n", stderr);
    return 1;
  }
  const std::string command = argv[1];
  Args args;
  // parse() has already said what is wrong, so the usage text is not printed on top.
  if (!parse(argc, argv, args)) return 2;
  if (command == "configure") return configure(args);
  if (command == "press" || command == "release" || command == "click") return key(command, args);
  if (command == "turn") return turn(args);
  if (command == "state") return state(args);
  if (command == "oled" || command == "frame") return picture(command, args);
  return usage();
}
