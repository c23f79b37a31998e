// The display's whole-frame operations on the panel's 256 x 64 surface (clear, fill,
// straight and quarter-turn blits) beside memset/memcpy of the same 64 KiB and beside
// pixman's fill, copy and rotated composite, in interleaved rounds; then lines and
// circles per second, and a screen of text beside the copy of the same pixels. Every blit cuts its
// footprint to the display, so the straight copy shows what the cutting costs against a plain block
// move.
#include <cstdlib>
#include <cstring>
#include <pixman.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/SideBySide.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCcircleB.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCline.h"
#include "graphics/GRCtext.h"

namespace {

constexpr int kRounds = 9;
constexpr int32_t kW = kGrcPanelWidth;
constexpr int32_t kH = kGrcPanelHeight;
// Widening kW before the multiplication makes the product a size_t. At 256 x 64 this gives 16384
// pixels, which at 4 bytes each are 65536 bytes, the 64 KiB that both sides of a frame pair move.
constexpr size_t kPixels = size_t(kW) * kH;

// A frame's worth of source pixels: 256 x 64 for the straight copy, 64 x 256 for the
// quarter turn that fills the frame.
std::vector<uint32_t> sourcePixels() {
  std::vector<uint32_t> pixels(kPixels);
  // The mask keeps the pixels in 0 to 15, the range of levels the other benchmarks here draw with.
  for (size_t i = 0; i < kPixels; ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xF;
  return pixels;
}

void frameCounters(benchmark::State& state) {
  // Credits a full frame per iteration whatever the body really wrote, so bytes per second can be
  // compared directly within a pair.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * sizeof(uint32_t)));
}

void clearOurs(benchmark::State& state) {
  GRCdisplay display(GRCpoint(kW, kH));
  uint32_t level = 0;
  for (auto _ : state) {
    // The level moves on with each pass and wraps after 15, so successive frames differ.
    display.clear(level++ & 0xF);
    // Reset inside the timed loop: each pass starts with the same dirty state, and the display's
    // side bears the cost of the reset.
    display.dirty().clear();
    // Handing out the pointer and then clobbering memory makes the compiler treat the pixels as
    // read, so it cannot drop the stores of a pass.
    benchmark::DoNotOptimize(display.pixels());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

void clearMemset(benchmark::State& state) {
  std::vector<uint32_t> frame(kPixels);
  int level = 0;
  for (auto _ : state) {
    // memset repeats a byte, so level 5 leaves 0x05050505 in a pixel rather than 5. The amount of
    // memory written still equals that of a clear.
    std::memset(frame.data(), level++ & 0xF, kPixels * sizeof(uint32_t));
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

void fillOurs(benchmark::State& state) {
  GRCdisplay display(GRCpoint(kW, kH));
  uint32_t level = 0;
  for (auto _ : state) {
    display.fillRect(GRCpoint(0, 0), kW, kH, level++ & 0xF);
    display.dirty().clear();
    benchmark::DoNotOptimize(display.pixels());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

void fillPixman(benchmark::State& state) {
  std::vector<uint32_t> frame(kPixels);
  uint32_t level = 0;
  for (auto _ : state) {
    // pixman_fill takes its stride in 32-bit words, not bytes, hence kW.
    pixman_fill(frame.data(), kW, 32, 0, 0, kW, kH, level++ & 0xF);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

void blitOurs(benchmark::State& state) {
  // The code comes from the registration below: 0 in the straight pairs, 3 in the quarter-turn
  // pair.
  const uint32_t code = uint32_t(state.range(0));
  const std::vector<uint32_t> source = sourcePixels();
  // The size is that of the source. With code 3 it is 64 x 256, so that the turned picture covers
  // the 256 x 64 frame exactly.
  const GRCpoint size = code == 3 ? GRCpoint(kH, kW) : GRCpoint(kW, kH);
  GRCdisplay display(GRCpoint(kW, kH));
  for (auto _ : state) {
    const int result = display.blit(GRCpoint(0, 0), size, source.data(), -1, GRCpoint(0, 0), code,
                                    false, true, kGrcNoColour);
    display.dirty().clear();
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

void blitMemcpy(benchmark::State& state) {
  const std::vector<uint32_t> source = sourcePixels();
  std::vector<uint32_t> frame(kPixels);
  for (auto _ : state) {
    std::memcpy(frame.data(), source.data(), kPixels * sizeof(uint32_t));
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

// The straight copy as a display without cutting does it: one block move per row.
void blitRows(benchmark::State& state) {
  const std::vector<uint32_t> source = sourcePixels();
  std::vector<uint32_t> frame(kPixels);
  for (auto _ : state) {
    for (int32_t row = 0; row < kH; ++row) {
      // 64 moves of 1024 bytes each, where blitMemcpy does one of 65536.
      std::memcpy(&frame[size_t(row) * kW], &source[size_t(row) * kW], kW * sizeof(uint32_t));
    }
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

void blitPixman(benchmark::State& state) {
  std::vector<uint32_t> source = sourcePixels();
  std::vector<uint32_t> frame(kPixels);
  for (auto _ : state) {
    // Both strides count 32-bit words, and both sides have 32 bits per pixel.
    pixman_blt(source.data(), frame.data(), kW, kW, 32, 32, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  frameCounters(state);
}

// A quarter turn clockwise of the 64 x 256 source into the frame: frame pixel (X, Y)
// takes source pixel (Y, 255 - X).
void turnPixman(benchmark::State& state) {
  std::vector<uint32_t> source = sourcePixels();
  std::vector<uint32_t> frame(kPixels);
  // The images use the vectors' memory directly, so the vectors must outlive them. Unlike in
  // pixman_fill, the stride here is in bytes.
  pixman_image_t* from =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kH, kW, source.data(), kH * sizeof(uint32_t));
  pixman_image_t* to =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, frame.data(), kW * sizeof(uint32_t));
  // pixman's transform leads from destination to source: x = Y, y = 256 - X. It is applied to
  // pixel centres, which is why the offset is kW and not kW - 1: X = 0 gives 256 - 0.5 = 255.5,
  // source row 255, and X = 255 gives 0.5, row 0.
  pixman_transform_t turn;
  pixman_transform_init_identity(&turn);
  turn.matrix[0][0] = 0;
  turn.matrix[0][1] = pixman_int_to_fixed(1);
  turn.matrix[1][0] = pixman_int_to_fixed(-1);
  turn.matrix[1][1] = 0;
  turn.matrix[1][2] = pixman_int_to_fixed(kW);
  pixman_image_set_transform(from, &turn);
  // Nearest takes one source pixel unblended, which the exact comparison below depends on.
  pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  // Both sides must do the same work.
  GRCdisplay display(GRCpoint(kW, kH));
  // Done once after the loop, so the comparison adds nothing to the measured time.
  display.blit(GRCpoint(0, 0), GRCpoint(kH, kW), source.data(), -1, GRCpoint(0, 0), 3, false, true,
               kGrcNoColour);
  if (std::memcmp(display.pixels(), frame.data(), kPixels * sizeof(uint32_t)) != 0) {
    state.SkipWithError("pixman's turn differs from the display's");
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
  frameCounters(state);
}

void lines(benchmark::State& state) {
  GRCdisplay display(GRCpoint(kW, kH));
  display.clear(0);
  const int32_t thickness = int32_t(state.range(0));
  int64_t drawn = 0;
  for (auto _ : state) {
    // Each pass draws 128 lines. The first kind turns from (0,0)-(255,63) at i = 0 to
    // (0,63)-(255,0) at i = 63, almost level in between. The second moves its top end from x = 0
    // to 252 and its bottom end from 255 to 3, almost upright at i = 32 (128 to 127).
    for (int32_t i = 0; i < kH; ++i) {
      GRCline line(GRCpoint(0, i), GRCpoint(kW - 1, kH - 1 - i), 15, thickness, kGrcNoColour);
      display.draw(line);
      GRCline steep(GRCpoint(i * 4, 0), GRCpoint(kW - 1 - i * 4, kH - 1), 15, thickness,
                    kGrcNoColour);
      display.draw(steep);
    }
    drawn += 2 * kH;
    display.dirty().clear();
    benchmark::ClobberMemory();
  }
  // kIsRate divides the total by the elapsed time.
  state.counters["lines/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
}

void circles(benchmark::State& state) {
  GRCdisplay display(GRCpoint(kW, kH));
  display.clear(0);
  const int32_t width = int32_t(state.range(0));
  int64_t drawn = 0;
  for (auto _ : state) {
    // 15 circles a pass, d serving as both the x position and the size.
    for (int32_t d = 4; d <= 60; d += 4) {
      // Width 0 is a selector: GRCcircleF takes no width, the other widths go to GRCcircleB.
      if (width == 0) {
        GRCcircleF circle(GRCpoint(d, 2), d, 15);
        display.draw(circle);
      } else {
        GRCcircleB circle(GRCpoint(d, 2), d, 15, width);
        display.draw(circle);
      }
      ++drawn;
    }
    display.dirty().clear();
    benchmark::ClobberMemory();
  }
  state.counters["circles/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
}

// A full screen of Fnt9 text: 7 lines of 42 glyphs (6 pixels apart with the spacing).
void screenOfText(benchmark::State& state) {
  // Declared before text, which is given its address, and so destroyed after it.
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCtextf text;
  text.setLibrary(&library);
  text.setFont("Fnt9", 0);
  text.setColors(15, 0, 0);
  std::string screen;
  for (int line = 0; line < 7; ++line) {
    for (int i = 0; i < 42; ++i) screen += char('!' + (line * 42 + i) % 94);
    // No line break after the last line, so the text stays at 7 lines.
    if (line < 6) screen += '\n';
  }
  text.setText(screen.c_str());
  GRCdisplay display(GRCpoint(kW, kH));
  display.clear(0);
  int64_t glyphs = 0;
  for (auto _ : state) {
    display.drawAt(text, GRCpoint(0, 0));
    display.dirty().clear();
    // 294 glyphs a pass, line breaks not counted.
    glyphs += 7 * 42;
    benchmark::ClobberMemory();
  }
  state.counters["glyphs/s"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
  frameCounters(state);
}

// The initialiser runs before main, so the benchmarks are registered by the time runMain is
// called.
const bool registered = [] {
  sidebyside::registerPair("clear", "GRCdisplay", clearOurs, "memset", clearMemset);
  sidebyside::registerPair("fill", "GRCdisplay", fillOurs, "pixman", fillPixman);
  // both sets the argument on each side of the pair; blitMemcpy does not read it.
  sidebyside::registerPair("blit0", "GRCdisplay", blitOurs, "memcpy", blitMemcpy).both([](auto* b) {
    b->Arg(0);
  });
  sidebyside::registerPair("blit0-rows", "GRCdisplay", blitOurs, "memcpy-rows", blitRows)
      .both([](auto* b) { b->Arg(0); });
  sidebyside::registerPair("blit0-pixman", "GRCdisplay", blitOurs, "pixman", blitPixman)
      .both([](auto* b) { b->Arg(0); });
  sidebyside::registerPair("blit3", "GRCdisplay", blitOurs, "pixman", turnPixman).both([](auto* b) {
    b->Arg(3);
  });
  sidebyside::registerPair("text", "GRCtext", screenOfText, "memcpy", blitMemcpy);
  // Without a partner: these report only their own rates, at thickness 1 and 3.
  benchmark::RegisterBenchmark("lines", lines)->Arg(1)->Arg(3);
  benchmark::RegisterBenchmark("circles", circles)->Arg(0)->Arg(1)->Arg(3);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
