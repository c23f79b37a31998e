// The bytes the front-panel link receives, and the time, for typical changes of the
// panel: one step of a 60 x 10 meter, one changed list line and a whole new window,
// with the change writer over each controller and with the run-splitting writer,
// beside a full frame (8192 data bytes plus addressing). Each iteration switches the
// canvas between the scene's two states, so every update sends one change.
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/drivers/CHgenericWriteChanges.h"
#include "QNFTlib/drivers/GRCtrulyOled.h"
#include "QNFTlib/drivers/MyOEL1M4005.h"
#include "QNFTlib/drivers/MyTOD9M0026.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCdisplay.h"

namespace {

class CountingLink : public CHfplinkR7 {
 public:
  int identify() override { return 0; }
  int command8(uint8_t) override { return ++bytes, 0; }
  int data8(uint8_t) override { return ++bytes, 0; }
  int i2cWrite(int, const uint8_t*, int) override { return 0; }
  uint32_t readInputs() override { return 0xFFFF; }
  int64_t bytes = 0;
};

// Counts what an I2C-less transport would carry: four address bytes and the data of
// each run, the bytes of each command.
class CountingTruly : public GRCtrulyOled {
 public:
  CountingTruly() { init(command_.data(), data_.data(), nullptr); }
  int sendCommand(int count) override { return bytes += count, 0; }
  int sendData(int count) override { return bytes += 4 + count, 0; }
  int64_t bytes = 0;

 private:
  std::array<uint8_t, 4> command_{};
  std::array<uint8_t, 128> data_{};
};

// Draws one of a scene's two states into the canvas.
using Scene = std::function<void(GRCdisplay&, int state)>;

void meterStep(GRCdisplay& d, int state) {
  // A bar of 60 x 10 whose fill moves by one 6-pixel step.
  const int fill = state == 0 ? 30 : 36;
  GRCboxF on({190, 50}, {fill, 10}, 13);
  GRCboxF off({190 + fill, 50}, {60 - fill, 10}, 2);
  d.draw(on);
  d.draw(off);
  d.dirty().clear();
  d.record(190, 50, 60, 10);
}

void listLine(GRCdisplay& d, int state) {
  // One line of 12 rows of a list: a new text of glyph-like strokes.
  std::mt19937 random(static_cast<unsigned>(state + 7));
  d.fillRect({0, 26}, 256, 12, 0);
  for (int x = 4; x < 200; x += 2 + static_cast<int>(random() % 3)) {
    d.fillRect({x, 28 + static_cast<int>(random() % 3)}, 1, 6 + static_cast<int>(random() % 3), 15);
  }
  d.dirty().clear();
  d.record(0, 26, 256, 12);
}

void newWindow(GRCdisplay& d, int state) {
  std::mt19937 random(static_cast<unsigned>(state + 100));
  d.clear(state == 0 ? 1 : 3);
  for (int i = 0; i < 12; ++i) {
    GRCboxF box({static_cast<int>(random() % 240), static_cast<int>(random() % 56)},
                {8 + static_cast<int>(random() % 60), 4 + static_cast<int>(random() % 20)},
                static_cast<uint32_t>(random() % 16));
    d.draw(box);
  }
  d.dirty().clear();
  d.record(0, 0, 256, 64);
}

void fullFrame(GRCdisplay& d, int state) {
  d.clear(0);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) d.pixels()[y * 256 + x] = static_cast<uint32_t>(x + y + state);
  }
  d.dirty().clear();
  d.record(0, 0, 256, 64);
}

struct Writer {
  std::unique_ptr<GRChwgeneric> writer;
  std::function<int64_t()> bytes;
  std::unique_ptr<CHGenericOLEDController> controller;
  std::unique_ptr<CountingLink> link;
};

Writer makeWriter(int kind) {
  Writer w;
  if (kind == 2) {
    auto truly = std::make_unique<CountingTruly>();
    CountingTruly* t = truly.get();
    w.bytes = [t] { return t->bytes; };
    w.writer = std::move(truly);
    return w;
  }
  w.link = std::make_unique<CountingLink>();
  if (kind == 0) {
    w.controller = std::make_unique<MyTOD9M0026>(w.link.get());
  } else {
    w.controller = std::make_unique<MyOEL1M4005>(w.link.get());
  }
  auto changes = std::make_unique<CHgenericWriteChanges>();
  changes->setController(w.controller.get());
  w.writer = std::move(changes);
  CountingLink* l = w.link.get();
  w.bytes = [l] { return l->bytes; };
  return w;
}

void run(benchmark::State& st, const Scene& scene) {
  Writer w = makeWriter(static_cast<int>(st.range(0)));
  GRCdisplay canvas({256, 64});
  canvas.clear(0);
  scene(canvas, 1);
  w.writer->update(canvas, true);
  scene(canvas, 0);
  w.writer->update(canvas, true);
  int state = 1;
  int64_t before = w.bytes();
  int64_t updates = 0;
  for (auto _ : st) {
    st.PauseTiming();
    scene(canvas, state);
    state ^= 1;
    st.ResumeTiming();
    w.writer->update(canvas, true);
    ++updates;
  }
  st.counters["link_bytes"] =
      static_cast<double>(w.bytes() - before) / static_cast<double>(updates);
  st.SetLabel(st.range(0) == 0   ? "change writer, id 0x3C"
              : st.range(0) == 1 ? "change writer, id 0x3D"
                                 : "run-splitting writer");
}

void BM_MeterStep(benchmark::State& st) { run(st, meterStep); }
void BM_ListLine(benchmark::State& st) { run(st, listLine); }
void BM_NewWindow(benchmark::State& st) { run(st, newWindow); }
void BM_FullFrame(benchmark::State& st) { run(st, fullFrame); }

BENCHMARK(BM_MeterStep)->DenseRange(0, 2);
BENCHMARK(BM_ListLine)->DenseRange(0, 2);
BENCHMARK(BM_NewWindow)->DenseRange(0, 2);
BENCHMARK(BM_FullFrame)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
