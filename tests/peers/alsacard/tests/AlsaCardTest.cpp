// The tests' sound card through the real alsa-lib, amixer, aplay, arecord and sox, with
// its private configuration only: the codec's mixer elements and the IEC958 elements,
// the analog loop of device 0 with each of its switches, under- and overruns,
// non-blocking transfers, the busy switch, device 1's rates, and the unit's own mixer
// opened on the card through the platform's audio setting.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <vector>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "platform/audio/AlsaCard.h"
#include "support/AlsaStandIn.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

using qntest::AlsaStandIn;
using qntest::UnitRoot;
using qntest::waitUntil;
using Clock = std::chrono::steady_clock;

struct ElementCase {
  const char* name;
  const char* type;
  int values;
  int max;  // of an integer element, else 0
};

// A row whose max is 0 gets no range check, which suits the BOOLEAN and IEC958 kinds. The names
// are the full ALSA element names, since contentsOf matches them between quotes.
const ElementCase kElements[] = {
    {"Headphone Playback Volume", "INTEGER", 2, 127},
    {"Headphone Playback Switch", "BOOLEAN", 2, 0},
    {"Line Out Playback Volume", "INTEGER", 2, 127},
    {"Line Out Playback Switch", "BOOLEAN", 2, 0},
    {"Line In Capture Volume", "INTEGER", 2, 127},
    {"Line In Capture Switch", "BOOLEAN", 2, 0},
    {"Line In Level Capture Volume", "INTEGER", 2, 3},
    {"MicBoost Playback Switch", "BOOLEAN", 2, 0},
    {"Phantom Playback Switch", "BOOLEAN", 2, 0},
    {"IEC958 Capture RXP Status", "INTEGER", 1, 255},
    {"IEC958 Capture RXC Channel", "IEC958", 1, 0},
    {"IEC958 Capture RXP Lock Change", "INTEGER", 1, 1},
    {"IEC958 Playback Default", "IEC958", 1, 0},
    {"IEC958 Playback TXC State", "INTEGER", 1, 255},
    {"IEC958 Capture RXP Processing State", "INTEGER", 1, 255},
    {"IEC958 Playback TXC SPdif", "INTEGER", 1, 255},
    {"IEC958 Playback TXC Channel", "IEC958", 1, 0},
};

// The card's control device through alsa-lib, for what amixer cannot write (IEC958
// blocks) and for reads timed against the receiver's delay.
class Control {
 public:
  // Keeps the result instead of asserting it, so that a test can expect the open to fail. The
  // reads and writes below pass ctl_ on unchecked and need an open that succeeded.
  explicit Control(const std::string& device = "qnstand:0") {
    opened_ = snd_ctl_open(&ctl_, device.c_str(), 0);
  }
  ~Control() {
    if (ctl_ != nullptr) snd_ctl_close(ctl_);
  }
  int opened() const { return opened_; }
  // The integer value, or the negative ALSA error of the read.
  long readInteger(const char* name) {
    Value v(name);
    const int r = snd_ctl_elem_read(ctl_, v.value);
    return r < 0 ? r : snd_ctl_elem_value_get_integer(v.value, 0);
  }
  // Gives alsa-lib's answer: 1 when the value changed, 0 when it was the same already, negative on
  // an error. Sets the first value only, which is enough for the one-value IEC958 elements.
  int writeInteger(const char* name, long value) {
    Value v(name);
    snd_ctl_elem_value_set_integer(v.value, 0, value);
    return snd_ctl_elem_write(ctl_, v.value);
  }
  std::array<uint8_t, 24> readIec958(const char* name) {
    Value v(name);
    // Starts as zeros and stays so when the read fails, so a caller then sees the same block as
    // from a receiver without lock.
    std::array<uint8_t, 24> bytes{};
    snd_aes_iec958_t iec{};
    if (snd_ctl_elem_read(ctl_, v.value) >= 0) {
      snd_ctl_elem_value_get_iec958(v.value, &iec);
      std::copy(iec.status, iec.status + 24, bytes.begin());
    }
    return bytes;
  }
  int writeIec958(const char* name, uint8_t byte0, uint8_t byte3 = 0) {
    Value v(name);
    snd_aes_iec958_t iec{};
    // Byte 0 holds the format and, in professional use, the rate; byte 3 holds the consumer rate.
    // The other 22 bytes stay zero, so a write replaces the whole block.
    iec.status[0] = byte0;
    iec.status[3] = byte3;
    snd_ctl_elem_value_set_iec958(v.value, &iec);
    return snd_ctl_elem_write(ctl_, v.value);
  }

 private:
  struct Value {
    // Owns one element value and addresses it by name on the PCM interface, where the IEC958
    // elements live. Volumes and switches sit on the MIXER interface and cannot be reached through
    // this; the tests go through amixer for them.
    explicit Value(const char* name) {
      snd_ctl_elem_value_malloc(&value);
      snd_ctl_elem_value_set_interface(value, SND_CTL_ELEM_IFACE_PCM);
      snd_ctl_elem_value_set_name(value, name);
    }
    ~Value() { snd_ctl_elem_value_free(value); }
    snd_ctl_elem_value_t* value = nullptr;
  };
  snd_ctl_t* ctl_ = nullptr;
  int opened_ = -1;
};

constexpr const char* kStatus = "IEC958 Capture RXP Status";
constexpr const char* kReceived = "IEC958 Capture RXC Channel";
constexpr const char* kLockChange = "IEC958 Capture RXP Lock Change";
constexpr const char* kSpdif = "IEC958 Playback TXC SPdif";
constexpr const char* kTxChannel = "IEC958 Playback TXC Channel";

// The block of one element in `amixer contents`, from its numid line to the next.
std::string contentsOf(const std::string& contents, const std::string& name) {
  const size_t at = contents.find("name='" + name + "'");
  if (at == std::string::npos) return "";
  // The numid of an element stands before its name, so the next "numid=" already belongs to the
  // following element. The last element has none after it and takes the rest of the text.
  const size_t end = contents.find("numid=", at);
  return contents.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(AlsaCard, AmixerListsTheMixerAndIec958ElementsWithTheirKinds) {
  UnitRoot root;
  AlsaStandIn card;
  int status = -1;
  const std::string contents = AlsaStandIn::run({"amixer", "-D", "qnstand", "contents"}, &status);
  ASSERT_EQ(0, status) << contents;
  for (const ElementCase& e : kElements) {
    SCOPED_TRACE(e.name);
    const std::string block = contentsOf(contents, e.name);
    ASSERT_NE("", block) << contents;
    EXPECT_NE(std::string::npos, block.find(std::string("type=") + e.type + ","));
    EXPECT_NE(std::string::npos, block.find("values=" + std::to_string(e.values)));
    if (e.max > 0) {
      EXPECT_NE(std::string::npos, block.find("min=0,max=" + std::to_string(e.max) + ",step=1"));
    }
  }
  // alsa-lib folds a Volume and a Switch of one name into one simple control, so nine mixer
  // elements make six names. The IEC958 elements are on the PCM interface and must not show up
  // here.
  const std::string simple = AlsaStandIn::run({"amixer", "-D", "qnstand", "scontrols"});
  EXPECT_EQ(
      "Simple mixer control 'Headphone',0\nSimple mixer control 'Line In',0\n"
      "Simple mixer control 'Line In Level',0\nSimple mixer control 'Line Out',0\n"
      "Simple mixer control 'MicBoost',0\nSimple mixer control 'Phantom',0\n",
      simple);
  const std::string lineOut = AlsaStandIn::run({"amixer", "-D", "qnstand", "sget", "Line Out"});
  EXPECT_NE(std::string::npos, lineOut.find("Capabilities: pvolume pswitch")) << lineOut;
  EXPECT_NE(std::string::npos, lineOut.find("Limits: Playback 0 - 127")) << lineOut;
  const std::string lineIn = AlsaStandIn::run({"amixer", "-D", "qnstand", "sget", "Line In"});
  EXPECT_NE(std::string::npos, lineIn.find("Capabilities: cvolume cswitch")) << lineIn;
}

TEST(AlsaCard, EachElementIsSetAndReadBackAndOutlivesItsOpener) {
  UnitRoot root;
  AlsaStandIn card;
  // Thirteen of the 17 elements: the receiver's status and channel block are read-only, and the
  // two writable IEC958 blocks need Control further down. Most pairs differ between the two
  // channels, so that swapped channels, or one value copied to both, would show.
  const std::map<std::string, std::string> sets = {
      {"Headphone Playback Volume", "100,7"},  {"Headphone Playback Switch", "on,off"},
      {"Line Out Playback Volume", "127,127"}, {"Line Out Playback Switch", "off,on"},
      {"Line In Capture Volume", "24,48"},     {"Line In Capture Switch", "on,on"},
      {"Line In Level Capture Volume", "3,1"}, {"MicBoost Playback Switch", "on,off"},
      {"Phantom Playback Switch", "off,on"},   {"IEC958 Capture RXP Lock Change", "1"},
      {"IEC958 Playback TXC State", "1"},      {"IEC958 Capture RXP Processing State", "1"},
      {"IEC958 Playback TXC SPdif", "128"},
  };
  // The amixer that sets a value has ended before the value is read back, so it must come from the
  // card's file and not from the opener's memory.
  for (const auto& [name, value] : sets) {
    SCOPED_TRACE(name);
    // IEC958 elements need the PCM interface named, as amixer looks for a bare name on the MIXER
    // interface. rfind at position 0 tests for the prefix.
    const std::string iface = name.rfind("IEC958", 0) == 0 ? "PCM" : "MIXER";
    int status = -1;
    const std::string out = AlsaStandIn::run(
        {"amixer", "-D", "qnstand", "cset", "iface=" + iface + ",name=" + name, value}, &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_EQ(value, AlsaStandIn::controlValues(name));
  }
  // Out of range and read-only elements refuse.
  int status = 0;
  AlsaStandIn::run({"amixer", "-D", "qnstand", "cset", "name=Line In Level Capture Volume", "9,9"},
                   &status);
  EXPECT_EQ("3,3", AlsaStandIn::controlValues("Line In Level Capture Volume"))
      << "amixer clamps to the range it was told";
  AlsaStandIn::run(
      {"amixer", "-D", "qnstand", "cset", "iface=PCM,name=IEC958 Capture RXP Status", "3"},
      &status);
  EXPECT_NE(0, status);
  // The IEC958 blocks, written through alsa-lib and read back by amixer.
  Control ctl;
  ASSERT_EQ(0, ctl.opened());
  EXPECT_EQ(1, ctl.writeIec958("IEC958 Playback Default", 0x01));
  EXPECT_EQ(1, ctl.writeIec958(kTxChannel, 0x41, 0x05));
  EXPECT_EQ(0, ctl.writeIec958(kTxChannel, 0x41, 0x05)) << "an unchanged value is no change";
  EXPECT_EQ("[AES0=0x01 AES1=0x00 AES2=0x00 AES3=0x00]",
            AlsaStandIn::controlValues("IEC958 Playback Default"));
  EXPECT_EQ("[AES0=0x41 AES1=0x00 AES2=0x00 AES3=0x05]", AlsaStandIn::controlValues(kTxChannel));
  EXPECT_GT(0, ctl.writeIec958(kReceived, 0x01)) << "the receiver's status is read-only";
}

TEST(AlsaCard, TheUnitsCodecMixerOpensOnTheCardAndSetsItsDefaults) {
  UnitRoot root;
  AlsaStandIn card;
  ASSERT_EQ("qnstand", platform::alsaCard("default"));
  QNTalsaCodecMixer mixer;
  ASSERT_EQ(0, mixer.open(false, platform::alsaCard("default").c_str()));
  QNTalsaMixerElem& lineOut = mixer.element(QNTalsaCodecMixer::kLineOut);
  // channels is a bit mask here: 3 for both channels, and 0 for a direction the element does not
  // have.
  EXPECT_EQ(3u, lineOut.dir(true).channels);
  EXPECT_EQ(QNTalsaMixerElem::kIndividual, lineOut.dir(true).volumeType);
  EXPECT_EQ(QNTalsaMixerElem::kIndividual, lineOut.dir(true).switchType);
  EXPECT_EQ(127, lineOut.dir(true).volumeMax);
  // The 127 steps from 0 to 127 span 127 dB, from -121 to 6, which comes to 1 dB a step on
  // average.
  EXPECT_DOUBLE_EQ(-121.0, lineOut.dir(true).dbMin);
  EXPECT_DOUBLE_EQ(6.0, lineOut.dir(true).dbMax);
  EXPECT_EQ(3u, mixer.element(QNTalsaCodecMixer::kLineIn).dir(false).channels);
  EXPECT_EQ(0u, mixer.element(QNTalsaCodecMixer::kLineIn).dir(true).channels);
  EXPECT_EQ(QNTalsaMixerElem::kNone,
            mixer.element(QNTalsaCodecMixer::kPhantom).dir(true).volumeType);
  ASSERT_EQ(0, mixer.setDefaults());
  for (const auto& [name, value] : AlsaStandIn::codecDefaults())
    EXPECT_EQ(value, AlsaStandIn::controlValues(name)) << name;
  EXPECT_EQ(0, mixer.setPhantom(true, 1));
  EXPECT_EQ(0, mixer.setMicBoost(true, 2));
  // The last argument is a channel mask: 3 sets both headphone channels, while 2 sets only the
  // second Line In channel and the first still reads 0.
  EXPECT_EQ(0, mixer.setHeadphoneLevel(100, 3));
  EXPECT_EQ(0, mixer.setLineInVolume(48, 2));
  EXPECT_EQ("on,off", AlsaStandIn::controlValues("Phantom Playback Switch"));
  EXPECT_EQ("on,off", AlsaStandIn::controlValues("MicBoost Playback Switch"));
  EXPECT_EQ("100,100", AlsaStandIn::controlValues("Headphone Playback Volume"));
  EXPECT_EQ("0,48", AlsaStandIn::controlValues("Line In Capture Volume"));
}

TEST(AlsaCard, TheLineLevelMixerBindsFourElementsAndItsInputDefault) {
  UnitRoot root;
  AlsaStandIn card;
  QNTalsaCodecMixer mixer;
  ASSERT_EQ(0, mixer.open(true, platform::alsaCard("default").c_str()));
  ASSERT_EQ(0, mixer.setDefaults());
  EXPECT_EQ("24,24", AlsaStandIn::controlValues("Line In Capture Volume"));
  // A new card file starts zeroed, which reads as off,off, so these switches must still be as the
  // card was created.
  EXPECT_EQ("off,off", AlsaStandIn::controlValues("MicBoost Playback Switch"))
      << "line-level-only leaves the microphone stage alone";
}

TEST(AlsaCard, WithoutTheSettingTheUnitsNamesLeadNowhere) {
  UnitRoot root;
  // With false the platform's audio setting is left out, and each name must turn into an empty
  // string instead of leading on to real hardware.
  AlsaStandIn card(false);
  for (const char* name : {"default", "hw:0", "hw:0,0", "hw:0,1"})
    EXPECT_EQ("", platform::alsaCard(name)) << name;
  QNTalsaCodecMixer mixer;
  EXPECT_EQ(-8449, mixer.open(false, platform::alsaCard("default").c_str()));
  // The machine's own names are not in the private configuration.
  snd_pcm_t* pcm = nullptr;
  EXPECT_GT(0, snd_pcm_open(&pcm, "hw:0,0", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK));
  EXPECT_GT(0, snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK));
  Control ctl("hw:0");
  EXPECT_GT(0, ctl.opened());
}

TEST(AlsaCard, NoRunOpensTheMachinesSound) {
  if (qntest::tracedItself()) GTEST_SKIP() << "strace cannot trace under another tracer";
  UnitRoot root;
  AlsaStandIn card;
  const std::string trace = root.real("/tmp/openat.out");
  const std::string tone = root.real("/tmp/tone.wav");
  AlsaStandIn::run(
      {"sox", "-n", "-r", "48000", "-c", "4", "-b", "16", tone, "synth", "0.2", "sine", "1000"});
  // Includes the machine's usual names and no device name at all. Those runs may fail, and their
  // exit status is not checked; only which files they open counts.
  const std::vector<std::vector<std::string>> runs = {
      {"amixer", "-D", "qnstand", "contents"},
      {"amixer", "-D", "hw:0", "contents"},
      {"amixer", "contents"},
      {"aplay", "-D", "qnstand:0,0", tone},
      {"aplay", "-D", "hw:0,0", tone},
      {"aplay", tone},
  };
  for (const auto& run : runs) {
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", trace};
    argv.insert(argv.end(), run.begin(), run.end());
    const std::string out = AlsaStandIn::run(argv);
    std::ifstream in(trace);
    std::stringstream all;
    all << in.rdbuf();
    // Shows first that the trace holds something: an empty trace would pass the two searches for
    // absent paths.
    EXPECT_NE(std::string::npos, all.str().find("asound"))
        << "no trace of " << run[0] << ": " << out;
    EXPECT_EQ(std::string::npos, all.str().find("/dev/snd")) << run[0] << " " << run[2];
    EXPECT_EQ(std::string::npos, all.str().find("/usr/share/alsa/alsa.conf")) << run[0];
  }
}

// sox's figures of a recording: "DC offset" and "RMS lev dB" of all channels.
struct Stats {
  // NAN fails the level and offset comparisons, so a figure that sox did not print cannot pass as
  // a good one.
  double dc = NAN;
  double rmsDb = NAN;
};

Stats statsOf(const std::string& file, const std::string& from, const std::string& length) {
  const std::string out = AlsaStandIn::run({"sox", file, "-n", "trim", from, length, "stats"});
  Stats s;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto value = [&](const char* label) {
      // The first number after the label is the figure over all channels; the ones per channel
      // follow it. Silence prints as -inf, which becomes -1000, the level kLoopCases uses for it.
      const std::string rest = line.substr(std::string(label).size());
      return rest.find("-inf") != std::string::npos ? -1000.0 : std::strtod(rest.c_str(), nullptr);
    };
    if (line.rfind("DC offset", 0) == 0) s.dc = value("DC offset");
    if (line.rfind("RMS lev dB", 0) == 0) s.rmsDb = value("RMS lev dB");
  }
  return s;
}

// Plays a 4-channel sine at -6 dB peak with aplay on device 0 and records its inputs
// with arecord meanwhile: sox's figures of the middle of the recording.
Stats loopTone(const UnitRoot& root, double hz) {
  const std::string tone = root.real("/tmp/tone.wav");
  const std::string recording = root.real("/tmp/recording.wav");
  const std::string played = root.real("/tmp/aplay.out");
  // Eight seconds of tone leave room for starting arecord and for its 2 s recording. vol 0.5
  // halves the amplitude, which is -6 dB.
  AlsaStandIn::run({"sox", "-n", "-r", "48000", "-c", "4", "-b", "16", tone, "synth", "8", "sine",
                    std::to_string(hz), "vol", "0.5"});
  qntest::Program aplay("aplay", {"-D", "qnstand:0,0", tone}, played);
  // The recording starts only when aplay has reported that it plays; otherwise it could open with
  // a stretch of silence that spoils the level.
  EXPECT_TRUE(waitUntil(
      [&] { return root.readFile("/tmp/aplay.out").find("Playing") != std::string::npos; }));
  int status = -1;
  const std::string out = AlsaStandIn::run({"arecord", "-D", "qnstand:0,0", "-f", "S16_LE", "-r",
                                            "48000", "-c", "2", "-d", "2", recording},
                                           &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_TRUE(aplay.running()) << "the tone outlasts the recording";
  aplay.signal(SIGTERM);
  aplay.wait(std::chrono::seconds(5));
  // Seconds 0.5 to 1.5 of the 2 s recording, clear of both its start and its end.
  return statsOf(recording, "0.5", "1");
}

struct LoopCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> switches;
  double hz;
  double rmsDb;  // NAN: not checked
  double dc;
  double tolerance;  // of the level
};

// GoogleTest finds this by its argument type and prints the name; without it, a failure would show
// the raw bytes of the struct.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class AlsaCardLoop : public ::testing::TestWithParam<LoopCase> {};

// -6 dB peak is -9.03 dB RMS.
const LoopCase kLoopCases[] = {
    {"CableIn", {}, 1000, -9.03, 0.0, 0.5},
    {"CableOut", {{"loop_cable", "0"}}, 1000, -1000, 0.0, 0.001},
    {"Gain", {{"loop_gain_db", "-6"}}, 1000, -15.03, 0.0, 0.5},
    {"DcOffset", {{"loop_dc", "0.1"}}, 1000, NAN, 0.1, 0.002},
    {"DcOffsetWithoutCable", {{"loop_dc", "-0.05"}, {"loop_cable", "0"}}, 1000, -26.02, -0.05, 0.3},
    {"AttenuatedFrequency",
     {{"loop_peak_hz", "1000"}, {"loop_peak_db", "-20"}, {"loop_peak_q", "8"}},
     1000,
     -29.03,
     0.0,
     0.5},
    {"OtherFrequencyPasses",
     {{"loop_peak_hz", "5000"}, {"loop_peak_db", "-20"}, {"loop_peak_q", "8"}},
     1000,
     -9.03,
     0.0,
     0.5},
    {"Noise", {{"loop_cable", "0"}, {"loop_noise_db", "-40"}}, 1000, -40.0, 0.0, 0.5},
};

TEST_P(AlsaCardLoop, CarriesTheToneAsTheSwitchesSay) {
  const LoopCase& c = GetParam();
  UnitRoot root;
  AlsaStandIn card;
  for (const auto& [key, value] : c.switches) card.set(key, value);
  const Stats s = loopTone(root, c.hz);
  // DcOffset leaves the level out because the tone and the offset add up in the RMS figure.
  if (!std::isnan(c.rmsDb)) {
    // Without cable, noise or offset the samples are exact zeros, so silence is compared exactly
    // and not within the tolerance.
    if (c.rmsDb <= -1000) {
      EXPECT_EQ(-1000, s.rmsDb) << "silence";
    } else {
      // The cases add the change in dB to -9.03: a gain of -6 gives -15.03, a -20 dB filter gives
      // -29.03. An offset alone is its own RMS: 20*log10(0.05) is -26.02.
      EXPECT_NEAR(c.rmsDb, s.rmsDb, c.tolerance);
    }
  }
  EXPECT_NEAR(c.dc, s.dc, 0.002);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Switches, AlsaCardLoop, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlsaCard, TheCableSwitchActsWhileTheProgramsRun) {
  UnitRoot root;
  AlsaStandIn card;
  const std::string tone = root.real("/tmp/tone.wav");
  const std::string recording = root.real("/tmp/recording.wav");
  // 12 s of tone outlast the 5 s recording, so the silence at its end comes from the switch and
  // not from the end of the tone.
  AlsaStandIn::run({"sox", "-n", "-r", "48000", "-c", "4", "-b", "16", tone, "synth", "12", "sine",
                    "1000", "vol", "0.5"});
  qntest::Program aplay("aplay", {"-D", "qnstand:0,0", tone}, root.real("/tmp/aplay.out"));
  ASSERT_TRUE(waitUntil(
      [&] { return root.readFile("/tmp/aplay.out").find("Playing") != std::string::npos; }));
  qntest::Program arecord(
      "arecord",
      {"-D", "qnstand:0,0", "-f", "S16_LE", "-r", "48000", "-c", "2", "-d", "5", recording},
      root.real("/tmp/arecord.out"));
  // Half a second recorded (the file grows with its data), then the cable comes out.
  ASSERT_TRUE(waitUntil([&] { return root.readFile("/tmp/recording.wav").size() > 44 + 96000; }));
  // At 48000 frames of 4 bytes a second, the 96000 bytes past the 44-byte header are half a
  // second. The cable thus comes out after the stretch from 0.3 to 0.45 s that is checked for the
  // tone.
  card.set("loop_cable", "0");
  EXPECT_EQ(0, arecord.wait(std::chrono::seconds(15))) << root.readFile("/tmp/arecord.out");
  aplay.signal(SIGTERM);
  aplay.wait(std::chrono::seconds(5));
  EXPECT_NEAR(-9.03, statsOf(recording, "0.3", "0.15").rmsDb, 0.5) << "the tone before";
  EXPECT_EQ(-1000, statsOf(recording, "4.7", "0.2").rmsDb) << "silence after";
}

TEST(AlsaCard, AnUnderrunOnDemandGivesAplayItsMessageOnce) {
  UnitRoot root;
  AlsaStandIn card;
  const std::string tone = root.real("/tmp/tone.wav");
  AlsaStandIn::run(
      {"sox", "-n", "-r", "48000", "-c", "6", "-b", "16", tone, "synth", "1", "sine", "1000"});
  // The card keeps how many underruns it has served, so raising the count from 0 to 1 asks for
  // one.
  card.set("underrun", "1");
  int status = -1;
  const std::string out = AlsaStandIn::run({"aplay", "-D", "qnstand:0,0", tone}, &status);
  EXPECT_EQ(0, status) << out;
  size_t count = 0;
  for (size_t at = out.find("underrun!!!"); at != std::string::npos;
       at = out.find("underrun!!!", at + 1))
    ++count;
  EXPECT_EQ(1u, count) << out;
  // The count is still 1 and already served. That memory is in the card's file, so a new process
  // must not get the underrun again.
  const std::string again = AlsaStandIn::run({"aplay", "-D", "qnstand:0,0", tone}, &status);
  EXPECT_EQ(std::string::npos, again.find("underrun")) << "one underrun for each count";
}

TEST(AlsaCard, TheBusySwitchFailsTheOpenOfItsDevices) {
  UnitRoot root;
  AlsaStandIn card;
  struct Case {
    const char* busy;
    bool device0, device1;
  } cases[] = {{"0", false, false}, {"1", true, false}, {"2", false, true}, {"3", true, true}};
  // The switch is a bit mask over the devices: 3 is bit 0 plus bit 1 and blocks both, for playback
  // and capture alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busy);
    card.set("busy", c.busy);
    for (const auto& [device, busy] :
         {std::pair{"qnstand:0,0", c.device0}, {"qnstand:0,1", c.device1}}) {
      for (snd_pcm_stream_t stream : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
        snd_pcm_t* pcm = nullptr;
        const int r = snd_pcm_open(&pcm, device, stream, SND_PCM_NONBLOCK);
        EXPECT_EQ(busy ? -EBUSY : 0, r) << device;
        if (r == 0) snd_pcm_close(pcm);
      }
    }
  }
  // arecord opens in blocking mode, and there too the answer must be an error and not a wait.
  card.set("busy", "1");
  int status = 0;
  const std::string out = AlsaStandIn::run({"arecord", "-D", "qnstand:0,0", "-f", "S16_LE", "-r",
                                            "48000", "-c", "2", "-d", "1", "/dev/null"},
                                           &status);
  EXPECT_NE(0, status);
  EXPECT_NE(std::string::npos, out.find("Device or resource busy")) << out;
}

// A PCM of the card opened non-blocking and set up in one call, as the unit's wrappers do.
struct Pcm {
  Pcm(const char* device, snd_pcm_stream_t stream) {
    opened = snd_pcm_open(&pcm, device, stream, SND_PCM_NONBLOCK);
  }
  ~Pcm() {
    if (pcm != nullptr) snd_pcm_close(pcm);
  }
  int configure(unsigned rate, unsigned channels, unsigned latencyMs,
                snd_pcm_format_t format = SND_PCM_FORMAT_S16_LE) {
    // The 0 after the rate turns off alsa-lib's rate conversion, so a rate the device does not
    // take is refused and not resampled. The latency goes in microseconds.
    return snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 0,
                              latencyMs * 1000);
  }
  unsigned rate() {
    snd_pcm_hw_params_t* params;
    snd_pcm_hw_params_alloca(&params);
    unsigned r = 0;
    if (snd_pcm_hw_params_current(pcm, params) == 0)
      snd_pcm_hw_params_get_rate(params, &r, nullptr);
    return r;
  }
  snd_pcm_t* pcm = nullptr;
  int opened = -1;
};

TEST(AlsaCard, DeviceOneOpensBothWaysAtTheRateItIsGiven) {
  UnitRoot root;
  AlsaStandIn card;
  for (unsigned rate : {32000u, 44100u, 48000u}) {
    for (snd_pcm_stream_t stream : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
      SCOPED_TRACE(std::to_string(rate) +
                   (stream == SND_PCM_STREAM_PLAYBACK ? " playback" : " capture"));
      Pcm p("qnstand:0,1", stream);
      ASSERT_EQ(0, p.opened);
      ASSERT_EQ(0, p.configure(rate, 2, 100));
      EXPECT_EQ(rate, p.rate());
      snd_pcm_hw_params_t* params;
      snd_pcm_hw_params_alloca(&params);
      ASSERT_LE(0, snd_pcm_hw_params_any(p.pcm, params));
      // Slightly off on purpose: 32003 must come back as 32000. A device offering a continuous
      // range of rates would return 32003.
      unsigned near = rate + 3;
      EXPECT_EQ(0, snd_pcm_hw_params_set_rate_near(p.pcm, params, &near, nullptr));
      EXPECT_EQ(rate, near);
    }
  }
  const std::string out = AlsaStandIn::run({"arecord", "-D", "qnstand:0,1", "-f", "S16_LE", "-r",
                                            "44100", "-c", "2", "-d", "1", "-v", "/dev/null"});
  EXPECT_NE(std::string::npos, out.find("rate         : 44100")) << out;
}

TEST(AlsaCard, DeviceZeroTakesItsChannelsAndRateOnly) {
  UnitRoot root;
  AlsaStandIn card;
  struct Case {
    snd_pcm_stream_t stream;
    unsigned rate, channels;
    bool ok;
  } cases[] = {
      {SND_PCM_STREAM_PLAYBACK, 48000, 4, true},  {SND_PCM_STREAM_PLAYBACK, 48000, 6, true},
      {SND_PCM_STREAM_PLAYBACK, 48000, 2, false}, {SND_PCM_STREAM_PLAYBACK, 44100, 4, false},
      {SND_PCM_STREAM_CAPTURE, 48000, 2, true},   {SND_PCM_STREAM_CAPTURE, 48000, 4, false},
      {SND_PCM_STREAM_CAPTURE, 32000, 2, false},
  };
  // Each refused row differs from an accepted one of the same direction in the rate or the
  // channels alone, so a refusal can be pinned on that field.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.channels));
    Pcm p("qnstand:0,0", c.stream);
    ASSERT_EQ(0, p.opened);
    const int r = p.configure(c.rate, c.channels, 200);
    EXPECT_EQ(c.ok, r == 0) << r;
  }
  Pcm p("qnstand:0,0", SND_PCM_STREAM_PLAYBACK);
  EXPECT_GT(0, p.configure(48000, 4, 200, SND_PCM_FORMAT_S32_LE));
}

TEST(AlsaCard, NonBlockingTransfersAndRunsOutBothWays) {
  UnitRoot root;
  AlsaStandIn card;
  Pcm play("qnstand:0,0", SND_PCM_STREAM_PLAYBACK);
  ASSERT_EQ(0, play.opened);
  ASSERT_EQ(0, play.configure(48000, 4, 200));
  snd_pcm_uframes_t buffer = 0, period = 0;
  ASSERT_EQ(0, snd_pcm_get_params(play.pcm, &buffer, &period));
  // 200 ms at 48000 Hz are 9600 frames; the margin of 2400 (50 ms) leaves room for rounding to
  // whole periods.
  EXPECT_NEAR(9600.0, static_cast<double>(buffer), 2400.0);
  // Writes take what fits and then answer at once that the device is full.
  std::vector<int16_t> block(4 * 48000, 0);
  // Each call offers 48000 frames, about five times the buffer, so the buffer fills and a later
  // call finds no room. There is no snd_pcm_start: the setup made by snd_pcm_set_params starts
  // playback by itself once the buffer is full.
  snd_pcm_sframes_t written = 0, r = 0;
  const auto start = Clock::now();
  while ((r = snd_pcm_writei(play.pcm, block.data(), 48000)) > 0) written += r;
  EXPECT_EQ(-EAGAIN, r);
  // Blocking, the second second's frames would have waited most of a second for room.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "a full device does not wait";
  EXPECT_GE(written, static_cast<snd_pcm_sframes_t>(buffer));
  // Playing, the device takes more as time goes on; left alone, it runs under.
  EXPECT_TRUE(
      waitUntil([&] { return snd_pcm_avail(play.pcm) >= static_cast<snd_pcm_sframes_t>(period); }));
  // Feeds the device once more to show that room came back; after this nothing is written, so the
  // buffer drains.
  EXPECT_GT(snd_pcm_writei(play.pcm, block.data(), period), 0);
  EXPECT_TRUE(waitUntil([&] { return snd_pcm_avail(play.pcm) == -EPIPE; }));
  EXPECT_EQ(SND_PCM_STATE_XRUN, snd_pcm_state(play.pcm));
  // The error stays until snd_pcm_prepare: a write alone does not restart the device. After it the
  // empty buffer takes a whole period in one call.
  EXPECT_EQ(-EPIPE, snd_pcm_writei(play.pcm, block.data(), period));
  EXPECT_EQ(0, snd_pcm_prepare(play.pcm));
  EXPECT_EQ(static_cast<snd_pcm_sframes_t>(period), snd_pcm_writei(play.pcm, block.data(), period));

  Pcm record("qnstand:0,0", SND_PCM_STREAM_CAPTURE);
  ASSERT_EQ(0, record.opened);
  ASSERT_EQ(0, record.configure(48000, 2, 100));
  std::vector<int16_t> in(2 * 48000);
  EXPECT_EQ(0, snd_pcm_start(record.pcm));
  EXPECT_TRUE(waitUntil([&] { return snd_pcm_readi(record.pcm, in.data(), 48000) > 0; }));
  // Left alone, the recording runs over.
  EXPECT_TRUE(waitUntil([&] { return snd_pcm_avail(record.pcm) == -EPIPE; }));
  EXPECT_EQ(-EPIPE, snd_pcm_readi(record.pcm, in.data(), 48000));
  EXPECT_EQ(0, snd_pcm_prepare(record.pcm));
}

// The receiver's status: lock in bit 0, the rate code in bits 1 to 3.
struct RateCase {
  unsigned rate;
  long spdif;     // the transmitter's code
  uint8_t pro;    // professional channel-status byte 0
  long status;    // the receiver status when locked
  uint8_t byte3;  // consumer channel-status byte 3
};

// 0x0D is binary 1101: lock, then code 6 for 32000. 0x0B gives code 5 for 44100 and 0x09 code 4
// for 48000. Without lock the tests expect 0x0E, code 7 with bit 0 clear.
const RateCase kRates[] = {
    {32000, 0x14, 0xC1, 0x0D, 0x03},
    {44100, 0x80, 0x41, 0x0B, 0x00},
    {48000, 0x00, 0x81, 0x09, 0x02},
};

// Writes the transmitter as the self-test does for that rate.
void transmit(Control& ctl, const RateCase& r, bool professional) {
  // A write answers 1 or 0 depending on whether the value changed; std::min turns both into 0 and
  // lets an error through. Bit 0 of the code selects the professional format, and the professional
  // byte is written in both modes.
  EXPECT_EQ(0, std::min(0, ctl.writeInteger(kSpdif, r.spdif | (professional ? 1 : 0))));
  EXPECT_EQ(0, std::min(0, ctl.writeIec958(kTxChannel, r.pro)));
}

TEST(AlsaCardReceiver, LocksOnTheTransmittedRateAfterItsDelay) {
  UnitRoot root;
  AlsaStandIn card;
  constexpr int kDelayMs = 600;
  card.set("aes_lock_delay_ms", kDelayMs);
  Control ctl("qnstand:0");
  ASSERT_EQ(0, ctl.opened());
  for (const RateCase& r : kRates) {
    SCOPED_TRACE(r.rate);
    // Taken before the write, so the time measured is not shorter than the card's own wait and the
    // lower bound further down holds.
    const auto written = Clock::now();
    transmit(ctl, r, false);
    const long first = ctl.readInteger(kStatus);
    // On a slow machine the delay may be over before the first read; then nothing can be said
    // about the unlocked state.
    if (Clock::now() - written < std::chrono::milliseconds(kDelayMs)) {
      EXPECT_EQ(0x0E, first) << "no lock and no rate before the delay";
      EXPECT_EQ((std::array<uint8_t, 24>{}), ctl.readIec958(kReceived));
    }
    ASSERT_TRUE(
        waitUntil([&] { return ctl.readInteger(kStatus) == r.status; }, std::chrono::seconds(5)));
    EXPECT_GE(Clock::now() - written, std::chrono::milliseconds(kDelayMs)) << "never early";
    const auto received = ctl.readIec958(kReceived);
    EXPECT_EQ(0, received[0] & 1) << "consumer format";
    EXPECT_EQ(r.byte3, received[3] & 0x0F);
    EXPECT_EQ(1, ctl.readInteger(kLockChange)) << "the lock changed";
    // Cleared so that the next rate has to raise it again.
    EXPECT_EQ(0, std::min(0, ctl.writeInteger(kLockChange, 0)));
  }
}

TEST(AlsaCardReceiver, AProfessionalTransmitterIsReceivedInTheProfessionalFormat) {
  UnitRoot root;
  AlsaStandIn card;
  // With no delay the first read after a write is locked already, so this test needs no polling.
  card.set("aes_lock_delay_ms", 0);
  for (const RateCase& r : kRates) {
    SCOPED_TRACE(r.rate);
    Control ctl("qnstand:0");
    transmit(ctl, r, true);
    EXPECT_EQ(r.status, ctl.readInteger(kStatus));
    // Here byte 0 comes through as sent; in the consumer test above the same byte is sent, yet bit
    // 0 arrives clear.
    EXPECT_EQ(r.pro, ctl.readIec958(kReceived)[0]);
  }
}

TEST(AlsaCardReceiver, CableOutWrongRateLockDropAndFailingReadsAsSet) {
  UnitRoot root;
  AlsaStandIn card;
  card.set("aes_lock_delay_ms", 0);
  Control ctl("qnstand:0");
  ASSERT_EQ(0, ctl.opened());
  // The steps below share this one transmission, 32000 Hz in consumer format, and each gets back
  // to 0x0D before the next begins.
  transmit(ctl, kRates[0], false);
  ASSERT_EQ(0x0D, ctl.readInteger(kStatus));
  // Unplugged: neither lock nor rate, and no channel status.
  card.set("aes_cable", "0");
  EXPECT_EQ(0x0E, ctl.readInteger(kStatus));
  EXPECT_EQ((std::array<uint8_t, 24>{}), ctl.readIec958(kReceived));
  // Plugged again: it locks after its delay.
  card.set("aes_lock_delay_ms", 400);
  // The new delay was set while the cable was still out, so it is in force when the cable goes in.
  // The time is taken before plugging, which keeps the lower bound valid.
  const auto plugged = Clock::now();
  card.set("aes_cable", "1");
  ASSERT_TRUE(waitUntil([&] { return ctl.readInteger(kStatus) == 0x0D; }));
  EXPECT_GE(Clock::now() - plugged, std::chrono::milliseconds(400));
  card.set("aes_lock_delay_ms", 0);
  // A wrong rate: 32000 Hz sent, 44100 Hz measured, in the status and the channel status.
  card.set("aes_wrong_rate", "1");
  EXPECT_EQ(0x0B, ctl.readInteger(kStatus));
  EXPECT_EQ(0x00, ctl.readIec958(kReceived)[3]);
  card.set("aes_wrong_rate", "0");
  EXPECT_EQ(0x0D, ctl.readInteger(kStatus));
  // A lock drop: one unlocked read, flagged as a lock change, then lock again.
  ASSERT_EQ(0, std::min(0, ctl.writeInteger(kLockChange, 0)));
  // The lock change was cleared just above, so the 1 read below comes from this drop.
  card.set("aes_lock_drop", "1");
  EXPECT_EQ(0x0E, ctl.readInteger(kStatus));
  EXPECT_EQ(1, ctl.readInteger(kLockChange));
  EXPECT_EQ(0x0D, ctl.readInteger(kStatus));
  EXPECT_EQ(0x0D, ctl.readInteger(kStatus)) << "one drop for each count";
  // A failing read of the status only.
  card.set("aes_read_fail", "1");
  // The failing read reaches the caller as an ALSA error, while the channel status still tells
  // 32000 Hz, 0x03 in byte 3.
  EXPECT_EQ(-EIO, ctl.readInteger(kStatus));
  EXPECT_EQ(0x03, ctl.readIec958(kReceived)[3]);
  card.set("aes_read_fail", "0");
  EXPECT_EQ(0x0D, ctl.readInteger(kStatus));
}

TEST(AlsaCardReceiver, TheSelfTestsDeviceTextsReachTheControlDevice) {
  UnitRoot root;
  AlsaStandIn card;
  // The accessor opens the part before the comma of "hw:0,1".
  const std::string text = platform::alsaCard("hw:0,1");
  ASSERT_EQ("qnstand:0,1", text);
  // The comma part is cut off because a control device belongs to the whole card: "qnstand:0,1"
  // opens as "qnstand:0".
  Control ctl(text.substr(0, text.find(',')));
  EXPECT_EQ(0, ctl.opened());
  EXPECT_EQ("qnstand:0", platform::alsaCard("hw:0"));
  Pcm p(platform::alsaCard("hw:0,0").c_str(), SND_PCM_STREAM_CAPTURE);
  EXPECT_EQ(0, p.opened);
}

}  // namespace
