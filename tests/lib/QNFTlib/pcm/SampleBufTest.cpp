// The sample buffers, their generators and the dB conversions against python3's math
// (the same formulas in double precision), and the level analysis against sox.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/pcm/QNTsampleBuf.h"
#include "QNFTlib/pcm/QNTsignalStats.h"
#include "support/UnitRoot.h"

namespace {

// The numbers a python3 script prints, blank or line separated.
std::vector<double> python(const std::string& script) {
  // ASSERT macros need a function returning void, so a failed script is only recorded here and the
  // callers check how many numbers they got.
  int status = -1;
  const std::string out = qntest::pythonOutput("import math\n" + script, &status);
  EXPECT_EQ(status, 0) << out;
  std::vector<double> values;
  std::istringstream in(out);
  // Reading stops at the first word that is not a number, which leaves the vector short.
  for (double v; in >> v;) values.push_back(v);
  return values;
}

TEST(SampleBuf, FrameCountsFollowRateChannelsAndTime) {
  struct Case {
    int rate, channels, ms;
  };
  // The cases cover the lower limits: 500 Hz is raised to 1000, 0 or -2 channels become 1, and 0
  // ms becomes 1, so {48000, 6, 0} has 48 frames. Fractions are cut: 22050 Hz for 333 ms is
  // 7342.65, hence 7342 frames and 22026 samples in 3 channels.
  const Case cases[] = {{48000, 2, 1000}, {44100, 1, 10},  {500, 0, 5},
                        {48000, 6, 0},    {22050, 3, 333}, {8000, -2, 125}};
  std::string script = "for r, c, ms in [";
  for (const Case& c : cases)
    script += "(" + std::to_string(c.rate) + "," + std::to_string(c.channels) + "," +
              std::to_string(c.ms) + "),";
  script +=
      "]:\n  r = r if r >= 1000 else 1000\n  c = max(1, c)\n"
      "  f = int(r * 0.001 * max(1, ms))\n  print(f, c, r, f * c)\n";
  const std::vector<double> want = python(script);
  // The script prints four numbers per case, in the order frames, channels, rate, samples; the i *
  // 4 offsets below rely on it.
  ASSERT_EQ(want.size(), std::size(cases) * 4);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    QNTsampleBuf16 b(cases[i].rate, cases[i].channels, cases[i].ms);
    QNTsampleBuf32 w(cases[i].rate, cases[i].channels, cases[i].ms);
    EXPECT_EQ(b.frames, want[i * 4]);
    EXPECT_EQ(b.channels, want[i * 4 + 1]);
    EXPECT_EQ(b.rate, want[i * 4 + 2]);
    EXPECT_EQ(b.sampleCount, want[i * 4 + 3]);
    // A new buffer counts as full and unread: length covers all frames and position is 0.
    EXPECT_EQ(b.length, b.frames);
    EXPECT_EQ(b.position, 0u);
    EXPECT_EQ(w.frames, b.frames);
    EXPECT_EQ(w.sampleCount, b.sampleCount);
  }
}

// The python form of the 16-bit sine over two buffers in a row: the samples of channel
// 0 and the phase after each buffer.
constexpr const char* kSine16 = R"PY(
def sine(f, level, phase, rate, frames):
    factor = 1.0 if level >= 1.0 else (level if level >= 0 else 10 ** (level / 20))
    step = 2 * math.pi * f / rate
    amp = 32767.0 * factor
    out = [int(math.sin(i * step + phase) * amp + 0.5) for i in range(frames)]
    phase = phase + frames * step
    phase -= 2 * math.pi * math.floor(phase / (2 * math.pi))
    return out, phase
)PY";

TEST(SampleBuf, SineSamplesPeaksAndThePhaseCarriedOver) {
  struct Case {
    double hz, level, phase;
    int rate;
  };
  // Levels take three forms: from 1.0 up they mean full scale (2.0 acts like 1.0), from 0 to 1
  // they are a linear factor, and negative ones are dB, so -6 gives about 0.501.
  const Case cases[] = {{1000, 1.0, 0, 48000}, {997, -6, 0.3, 48000}, {12000, 0.25, 0, 48000},
                        {25, -18, 6.0, 48000}, {440, 2.0, 1, 96000},  {19000, -0.5, 0, 48000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    // Seventeen significant digits carry a double over without loss, so both sides start from
    // identical values.
    char call[400];
    std::snprintf(
        call, sizeof call,
        "a, p = sine(%.17g, %.17g, %.17g, %d, 480)\nb, q = sine(%.17g, %.17g, p, %d, 480)\n"
        "print(*a, *b, repr(p), repr(q))\n",
        c.hz, c.level, c.phase, c.rate, c.hz, c.level, c.rate);
    const std::vector<double> want = python(std::string(kSine16) + call);
    // Two runs of 480 samples followed by the phase after each run: 960 + 2.
    ASSERT_EQ(want.size(), 962u);
    // The time is chosen to give 480 frames at either rate: 10 ms at 48000 Hz, 5 ms at 96000 Hz.
    QNTsampleBuf16 buffer(c.rate, 2, 480 * 1000 / c.rate);
    ASSERT_EQ(buffer.frames, 480u);
    // sine() takes the phase by reference and leaves the phase for the next frame in it. The
    // second pass uses it unchanged, so the wave continues without a jump.
    double phase = c.phase;
    int wrong = 0;
    for (int pass = 0; pass < 2; ++pass) {
      // The last argument is a bit mask of channels; 1 selects channel 0 only.
      buffer.sine(c.hz, c.level, phase, 1);
      for (int i = 0; i < 480; ++i) {
        // Mismatches are counted and checked once after the loops, so one wrong formula does not
        // print hundreds of failures.
        wrong += buffer.at(i, 0) != want[pass * 480 + i];
        wrong += buffer.at(i, 1) != 0;  // not in the mask
      }
      EXPECT_DOUBLE_EQ(phase, want[960 + pass]);
      EXPECT_EQ(buffer.position, 0u);
      EXPECT_EQ(buffer.length, buffer.frames);
    }
    EXPECT_EQ(wrong, 0);
  }
  // Full scale: peaks of 32767 (the value plus 0.5, truncated).
  QNTsampleBuf16 full(48000, 1, 10);
  double phase = 0;
  full.sine(1000, 1.0, phase, 1);
  int16_t most = 0;
  int16_t least = 0;
  for (uint32_t i = 0; i < full.frames; ++i) {
    most = std::max(most, full.at(static_cast<int>(i), 0));
    least = std::min(least, full.at(static_cast<int>(i), 0));
  }
  EXPECT_EQ(most, 32767);
  // The negative peak is one step smaller, because the conversion truncates towards zero: -32767 +
  // 0.5 = -32766.5 becomes -32766.
  EXPECT_EQ(least, -32766);
}

TEST(SampleBuf, WideSineClipsBeyondFullScaleAndSaysSo) {
  struct Case {
    double level, offset;
    bool clips;
  };
  // Clipping depends on the sum of wave and offset: 1.0 + 0.1 goes over the top and -0.5 - 0.6 =
  // -1.1 under the bottom, while 0.5 + 0.49 = 0.99 still fits. Level 2.0 is first limited to 1.0
  // and so does not clip.
  const Case cases[] = {{1.0, 0.0, false}, {1.0, 0.1, true},   {-12, 0.0, false},
                        {0.5, -0.6, true}, {0.5, 0.49, false}, {2.0, 0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.offset));
    char script[640];
    std::snprintf(
        script, sizeof script,
        "level, off = %.17g, %.17g\n"
        "factor = 1.0 if level >= 1.0 else (level if level >= 0 else 10 ** (level / 20))\n"
        "step = 2 * math.pi * 1000 / 48000\nout = []\nclip = 0\n"
        "for i in range(480):\n"
        "  v = math.sin(i * step + 0) * factor + off\n"
        "  if v > 1.0: out.append(2147483647); clip = 1\n"
        "  elif v < -1.0: out.append(-2147483646); clip = 1\n"
        "  else: out.append(int(v * 2147483647.0 + 0.5))\n"
        "print(*out, clip)\n",
        c.level, c.offset);
    // A sample clipped at the bottom becomes -2147483646, the same value that exactly -1.0 gives
    // after adding 0.5 and truncating, and not the lowest 32-bit integer.
    const std::vector<double> want = python(script);
    ASSERT_EQ(want.size(), 481u);
    QNTsampleBuf32 buffer(48000, 2, 10);
    double phase = 0;
    // The return value says whether any sample was clipped. Mask 3 writes both channels, which
    // must then be equal.
    EXPECT_EQ(buffer.sine(1000, c.level, phase, c.offset, 3), c.clips);
    EXPECT_EQ(want[480] != 0, c.clips);
    int wrong = 0;
    for (int i = 0; i < 480; ++i) {
      wrong += buffer.at(i, 0) != static_cast<int64_t>(want[i]);
      wrong += buffer.at(i, 1) != buffer.at(i, 0);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SampleBuf, ConstantsAtAndBeyondFullScale) {
  struct Case {
    double value;
    int16_t narrow;
    int32_t wide;
  };
  // Exactly 1.0 and -1.0 are still scaled; only values beyond them jump to the ends of the integer
  // range, so -1.0 gives -32766 but -1.5 gives -32768. Rounding is by adding 0.5 and truncating:
  // 0.25 is 8191.75, then 8192.25, stored as 8192, while -0.25 ends at -8191.25, stored as -8191.
  const Case cases[] = {{1.5, 32767, 2147483647},
                        {1.0, 32767, 2147483647},
                        {-1.0, -32766, -2147483646},
                        {-1.5, -32768, -2147483647 - 1},
                        {0.25, 8192, 536870912},
                        {-0.25, -8191, -536870911},
                        {0.0, 0, 0}};
  std::string script = "for v in [";
  // to_string writes six decimals, which is exact for the values in this table.
  for (const Case& c : cases) script += std::to_string(c.value) + ",";
  script +=
      "]:\n  print(32767 if v > 1 else (-32768 if v < -1 else int(v * 32767.0 + 0.5)),"
      " 2147483647 if v > 1 else (-2147483648 if v < -1 else int(v * 2147483647.0 + 0.5)))\n";
  const std::vector<double> want = python(script);
  ASSERT_EQ(want.size(), std::size(cases) * 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.value);
    // The table is checked against python first, so a wrong expectation shows up separately from a
    // wrong buffer.
    EXPECT_EQ(c.narrow, want[i * 2]);
    EXPECT_EQ(c.wide, static_cast<int64_t>(want[i * 2 + 1]));
    QNTsampleBuf16 narrow(48000, 3, 1);
    QNTsampleBuf32 wide(48000, 3, 1);
    // A shortened length must not limit the fill: fillConstant writes all 48 frames and sets
    // length back to full.
    narrow.setLength(5);
    // Bits 0 and 2 select the outer channels; the middle one has to keep its zeros.
    narrow.fillConstant(c.value, 0b101);
    wide.fillConstant(c.value, 0b101);
    EXPECT_EQ(narrow.length, narrow.frames);
    for (int f = 0; f < 48; ++f) {
      ASSERT_EQ(narrow.at(f, 0), c.narrow);
      ASSERT_EQ(narrow.at(f, 1), 0);
      ASSERT_EQ(narrow.at(f, 2), c.narrow);
      ASSERT_EQ(wide.at(f, 0), c.wide);
      ASSERT_EQ(wide.at(f, 1), 0);
    }
  }
}

TEST(SampleBuf, NoiseStaysWithinItsSpanInEveryChannelAlike) {
  struct Case {
    double level;
    double span16, span32;
  };
  // A span is twice the peak: 2 * 32767 = 65534 at full scale and a tenth of that at 0.1. -20 dB
  // is the same factor of 0.1, so it shares the 16-bit span; its 32-bit span of 0 skips the wide
  // check.
  const Case cases[] = {{1.0, 65534, 4294967294.0}, {0.1, 6553.4, 429496729.4}, {-20, 6553.4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Reseeded for each case, so that anything drawn from std::rand repeats from run to run.
    std::srand(7);
    QNTsampleBuf16 narrow(48000, 2, 100);
    narrow.noise(c.level);
    int lo = 0;
    int hi = 0;
    for (uint32_t i = 0; i < narrow.frames; ++i) {
      const int s = narrow.at(static_cast<int>(i), 0);
      ASSERT_EQ(narrow.at(static_cast<int>(i), 1), s);
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    // Half a step is added for rounding, which gives 32767.5 at full scale.
    const double half = c.span16 / 2 + 0.5;
    EXPECT_GE(lo, -half);
    EXPECT_LE(hi, half);
    // The limits alone would also pass for silence. Over 4800 frames the noise must come close to
    // both ends of its span.
    EXPECT_GT(hi - lo, 0.95 * c.span16);
    if (c.span32 > 0) {
      QNTsampleBuf32 wide(48000, 1, 100);
      wide.noise(c.level);
      // 64-bit, because the distance between the extremes approaches 2^32 and would overflow an
      // int32_t.
      int64_t wlo = 0;
      int64_t whi = 0;
      for (uint32_t i = 0; i < wide.frames; ++i) {
        wlo = std::min<int64_t>(wlo, wide.at(static_cast<int>(i), 0));
        whi = std::max<int64_t>(whi, wide.at(static_cast<int>(i), 0));
      }
      EXPECT_GE(wlo, -(c.span32 / 2 + 1));
      EXPECT_LE(whi, c.span32 / 2 + 1);
      EXPECT_GT(static_cast<double>(whi - wlo), 0.95 * c.span32);
    }
  }
}

TEST(SampleBuf, DecibelConversions) {
  const double values[] = {1.0, 0.5, 0.001, 2.0, 1e-9};
  std::string script =
      "for x in [1.0, 0.5, 0.001, 2.0, 1e-9]: print(repr(20 * math.log10(x)))\n"
      "for d in [0, -6, -18, 6, -100]: print(repr(10 ** (d / 20)))\n";
  const std::vector<double> want = python(script);
  ASSERT_EQ(want.size(), 10u);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(QNFampToDb(values[i]), want[i], 1e-12);
  const double dbs[] = {0, -6, -18, 6, -100};
  // The tolerance scales with the expected value, since the amplitudes run from about 2 down to
  // 0.00001; a fixed one would be too loose for the small ones.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(QNFdbToAmp(dbs[i]), want[5 + i], 1e-15 * want[5 + i] + 1e-300);
  // Zero and negative amplitudes have no logarithm. They give the floor of -1000 dB, so no
  // infinity or NaN reaches a caller.
  EXPECT_EQ(QNFampToDb(0), -1000.0);
  EXPECT_EQ(QNFampToDb(-1), -1000.0);
  EXPECT_EQ(QNFampToDb(1.0), 0.0);
}

TEST(SampleBuf, LengthAndChannelCopies) {
  QNTsampleBuf16 buffer(48000, 2, 10);
  // A length outside 1 to 480 selects the whole buffer, so 0, 481 and -5 all give 480. Position is
  // set to 7 before each call to show that setLength rewinds it in every case.
  for (const auto& [n, want] : std::vector<std::pair<int, uint32_t>>{
           {1, 1}, {480, 480}, {0, 480}, {481, 480}, {-5, 480}, {100, 100}}) {
    SCOPED_TRACE(n);
    buffer.position = 7;
    buffer.setLength(n);
    EXPECT_EQ(buffer.length, want);
    EXPECT_EQ(buffer.position, 0u);
  }
  QNTsampleBuf16 source(48000, 3, 5);  // 240 frames
  source.fillConstant(0.5, 0b100);
  // The count of 1000 is cut to the 240 frames the source has; the second half of the target
  // channel stays zero. The constant 0.5 is stored as 16384 (16383.5 + 0.5).
  buffer.copyChannel(1, source, 2, 1000);
  int copied = 0;
  for (int i = 0; i < 480; ++i) copied += buffer.at(i, 1) == 16384;
  EXPECT_EQ(copied, 240);
  // Target channels 2 and -1 do not exist in a stereo buffer, nor source channel 3 in one of three
  // channels, and a count of 0 asks for nothing. Each such call must leave the target untouched.
  for (const auto& [to, from, count] :
       std::vector<std::tuple<int, int, int>>{{2, 0, 10}, {0, 3, 10}, {-1, 0, 10}, {0, 0, 0}}) {
    QNTsampleBuf16 target(48000, 2, 10);
    target.copyChannel(to, source, from, count);
    int touched = 0;
    for (int i = 0; i < 480; ++i) touched += target.at(i, 0) != 0 || target.at(i, 1) != 0;
    EXPECT_EQ(touched, 0);
  }
}

// A WAV file's 16-bit samples into a buffer of its channels.
std::vector<int16_t> wavSamples(const std::string& path, int& channels) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  // The chunks start after the 12-byte RIFF header. Each has a 4-byte name and a 4-byte size
  // before its contents, and the loop ends when no full chunk header is left.
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + pos + 4, 4);
    const std::string id = bytes.substr(pos, 4);
    if (id == "fmt ") {
      uint16_t c = 0;
      // The channel count follows the 2-byte format tag, so it lies 8 + 2 bytes into the chunk.
      std::memcpy(&c, bytes.data() + pos + 10, 2);
      channels = c;
    }
    if (id == "data") {
      // The stated size is limited to the bytes really present before it is halved into samples.
      samples.resize(std::min<size_t>(size, bytes.size() - pos - 8) / 2);
      std::memcpy(samples.data(), bytes.data() + pos + 8, samples.size() * 2);
    }
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return samples;
}

// sox's "stats" of a file: the overall column of the lines the test reads.
std::map<std::string, double> soxStats(const std::string& path) {
  int status = -1;
  const std::string out = qntest::commandOutput({"sox", path, "-n", "stats"}, &status, {}, true);
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, double> values;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    for (const char* label : {"DC offset", "Min level", "Max level", "RMS lev dB"}) {
      if (line.rfind(label, 0) != 0) continue;
      std::istringstream value(line.substr(std::strlen(label)));
      double v = 0;
      // The first number after the label is the overall column. A value that does not read as a
      // number, such as the level of silence, leaves its label out of the map.
      if (value >> v) values[label] = v;
    }
  }
  return values;
}

TEST(SampleBuf, AnalysisAgreesWithSox) {
  struct Case {
    const char* name;
    std::vector<std::string> synth;
  };
  // Volume 0 removes the tone, so the DC case consists of the shift alone and the last case of
  // zeros.
  const Case cases[] = {
      {"sine", {"synth", "1", "sine", "1000", "vol", "0.5"}},
      {"sine with DC", {"synth", "1", "sine", "440", "vol", "0.3", "dcshift", "0.2"}},
      {"DC", {"synth", "1", "sine", "0", "vol", "0", "dcshift", "-0.25"}},
      {"silence", {"synth", "1", "sine", "1000", "vol", "0"}},
  };
  qntest::UnitRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = root.real("/tmp/signal.wav");
    // Without dither, so that the silence is silent.
    std::vector<std::string> argv = {"sox", "-D", "-n", "-r", "48000", "-b", "16", "-c", "2", wav};
    argv.insert(argv.end(), c.synth.begin(), c.synth.end());
    int status = -1;
    qntest::commandOutput(argv, &status, {}, true);
    ASSERT_EQ(status, 0);
    int channels = 0;
    const std::vector<int16_t> samples = wavSamples(wav, channels);
    ASSERT_EQ(channels, 2);
    QNTsampleBuf16 buffer(48000, 2, 1000);
    // One second of stereo is 96000 samples. The sizes must agree before the copy, which does not
    // check the room in the buffer.
    ASSERT_EQ(samples.size(), buffer.sampleCount);
    std::copy(samples.begin(), samples.end(), buffer.data());
    // analyse() fills one entry per channel, so the array needs as many as the buffer has
    // channels.
    QNTsignalStats stats[2];
    buffer.analyse(stats, static_cast<int>(buffer.frames));
    std::map<std::string, double> sox = soxStats(wav);
    for (const QNTsignalStats& s : stats) {
      // sox counts full scale as 32768, this analysis as 32767.
      EXPECT_NEAR(s.dc, sox["DC offset"], 1e-4);
      EXPECT_NEAR(s.min, sox["Min level"], 1e-4);
      EXPECT_NEAR(s.max, sox["Max level"], 1e-4);
      // The label is looked up with count first, because operator[] would insert a missing one as
      // 0 dB. Silence has no level in dB and is skipped.
      if (sox.count("RMS lev dB") != 0 && s.rms > 0) {
        EXPECT_NEAR(QNFampToDb(s.rms), sox["RMS lev dB"], 0.02);
      }
      EXPECT_FALSE(std::isnan(s.acRms));
      // The level without DC comes from the other two: a sine of amplitude 0.3 on a DC of 0.2 has
      // a mean square of 0.045 + 0.04 = 0.085, and taking off 0.04 leaves the root of 0.045, about
      // 0.212.
      EXPECT_NEAR(s.acRms, std::sqrt(std::max(0.0, s.rms * s.rms - s.dc * s.dc)), 1e-6);
      // Swing is half the distance between the extremes; for the same signal, from -0.1 to 0.5, it
      // is 0.3.
      EXPECT_NEAR(s.swing, (s.max - s.min) / 2, 1e-12);
      EXPECT_EQ(s.clip, 0.0);
    }
  }
}

TEST(SampleBuf, ConstantInputHasNoLevelWithoutItsDc) {
  // For these values the mean of squares comes out a little below the mean squared.
  for (double value : {9830 / 32767.0, 16384 / 32767.0, -1.5, 1 / 32767.0}) {
    SCOPED_TRACE(value);
    QNTsampleBuf16 buffer(48000, 2, 100);
    buffer.fillConstant(value, 3);
    QNTsignalStats stats[2];
    // More frames are asked for than the 4800 in the buffer; the analysis has to stop at its end.
    buffer.analyse(stats, 1000000);
    // The square root of that slightly negative difference would be NaN, so it has to be held at 0
    // before the root is taken.
    EXPECT_TRUE(std::isfinite(stats[0].acRms));
    EXPECT_EQ(stats[0].acRms, 0.0);
    EXPECT_EQ(QNFampToDb(stats[0].acRms), -1000.0);
    // -1.5 is stored as -32768, beyond the -32767 that stands for full scale, and counts as
    // clipped; the other values do not.
    EXPECT_EQ(stats[0].clip, value < -1 ? 1.0 : 0.0);
  }
  QNTsampleBuf16 buffer(48000, 2, 100);
  QNTsignalStats stats[2];
  // A leftover value shows that analyse() resets the entries even when it is given no frames.
  stats[1].rms = 5;
  buffer.analyse(stats, 0);
  EXPECT_EQ(stats[1].rms, 0.0);
  // With no frames the extremes keep the start values of the search, so min is above max; a reader
  // of the statistics can meet this order.
  EXPECT_EQ(stats[1].min, 1.0);
  EXPECT_EQ(stats[1].max, -1.0);
}

}  // namespace
