// panelscene PICTURE-PREFIX KEYS VALUE...: opens the front panel, prints the open result
// ("open N"), then the first KEYS key codes it reads ("key N", at most 10 s of polling
// every 10 ms), draws a line of text in F9x5m and one in F9x5p, a filled box and the
// progress bar, and sends the whole canvas ("full N" data bytes at the panel). Then, for
// each VALUE, sets the bar, redraws it, sends the changes ("bar VALUE N" data bytes),
// sends again with nothing changed ("again N") and writes the panel as
// PICTURE-PREFIX-<index>.png. Exit status 0, 2 for bad arguments, 3 when open failed
// with anything but an unknown controller.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "graphics/CHfrontpanelR7.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "platform/portio/sim/SimPanel.h"
#include "widgets/WICcProgress.h"

namespace {

using platform::SimPanel;

void readKeys(CHfrontpanelR7& panel, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wanted > 0 && std::chrono::steady_clock::now() < deadline) {
    const int code = panel.getKey();
    if (code < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    std::printf("key %d\n", code);
    std::fflush(stdout);
    --wanted;
  }
}

void drawText(GRCdisplay& canvas, const char* font, const char* text, int y) {
  GRCtextf line;
  line.setLibrary(&grcBuiltinFontLibrary());
  line.setFont(font, 0);
  line.setColors(15, 0, 0);
  line.setText(text);
  line.draw(canvas, {2, y});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string prefix = argv[1];
  CHfrontpanelR7 panel;
  const int opened = panel.open();
  std::printf("open %d\n", opened);
  std::fflush(stdout);
  if (opened != 0 && opened != kCpldNoController) return 3;
  readKeys(panel, std::atoi(argv[2]));

  GRCdisplay& canvas = panel.canvas();
  drawText(canvas, "F9x5m", "Mono F9x5m", 2);
  drawText(canvas, "F9x5p", "Prop F9x5p", 14);
  GRCboxF box({200, 4}, {40, 20}, 9);
  canvas.draw(box);
  WICcProgress bar(GRCrect(20, 35, 216, 26));
  bar.setColors(0, 15, 15, 0, 15);
  bar.label.setLibrary(&grcBuiltinFontLibrary());
  bar.label.setFont("F9x5m", 0);
  bar.draw(canvas, bar.position());
  uint32_t before = SimPanel::dataBytes();
  panel.updateAll();
  std::printf("full %u\n", SimPanel::dataBytes() - before);

  for (int i = 3; i < argc; ++i) {
    bar.setValue(std::atof(argv[i]));
    bar.redraw(canvas, bar.position());
    before = SimPanel::dataBytes();
    panel.update();
    std::printf("bar %s %u\n", argv[i], SimPanel::dataBytes() - before);
    before = SimPanel::dataBytes();
    panel.update();
    std::printf("again %u\n", SimPanel::dataBytes() - before);
    const std::string picture = prefix + "-" + std::to_string(i - 3) + ".png";
    if (SimPanel::writePng(picture) != 0) std::printf("no picture %s\n", picture.c_str());
  }
  return 0;
}
