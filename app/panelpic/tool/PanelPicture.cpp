/*
 * Loads a picture and an optional version file, composes both on the panel's canvas and pushes
 * that canvas to the hardware once. Everything that can fail on the input side runs before the
 * first draw, so a returned message means the canvas was not touched. Composing works in layers:
 * the picture or a cleared background first, then the version label over it.
 */
#include "app/panelpic/tool/PanelPicture.h"

#include "QNFTlib/picture/PicGray4.h"
#include "QNFTlib/picture/QNTpicprocShrink.h"
#include "graphics/CHfrontpanelR7.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCqkPicture2.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

namespace {

constexpr const char* kUsage =
    "***** panelpic V1.0 *****\r\n"
    "Usage: panelpic <picture-name> [version-name]\r\n"
    "- The program will load the picture which can be of type BMP or PNG and any size.\r\n"
    "- If a version-name is given version information will be loaded from this file.\r\n"
    "- The picture is resized in both dimensions to fit the 256x64 display of the Orvane. "
    "Furthermore, it is automatically converted to greyscales.\r\n"
    "- After the program has displayed the picture, the product name and the version string it "
    "exits immediately.\r\n";

constexpr int kContrast = 100;
constexpr uint8_t kPanelControl = 172;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kCorner = 50;

}  // namespace

int PanelPicture::run(int argc, char** argv, std::FILE* out) {
  if (argc < 2) {
    std::fputs(kUsage, out);
    return -1;
  }
  CHfrontpanelR7 panel;
  const int opened = panel.open();
  GRCfont font;
  font.setData(kGrcFontBoot13p);
  const std::string message =
      pictureJob(argv[1], argc > 2 ? argv[2] : nullptr, panel.canvas(), font, true);
  // Tested ahead of the panel's open result, so a bad picture or version file is the error
  // reported when both went wrong.
  if (!message.empty()) {
    std::fprintf(out, "%s\n", message.c_str());
    return -1;
  }
  if (opened != 0) {
    // The canvas is composed but never sent.
    std::fprintf(out, "Cannot init frontpanel, error %d\n", opened);
    return -1;
  }
  // Contrast and control value are set before the update that sends the canvas; a panel without a
  // CPLD object just skips the control write.
  panel.setContrast(kContrast);
  if (panel.cpld() != nullptr) (void)panel.cpld()->writeControl(kPanelControl);
  panel.update();
  return 0;
}

std::string PanelPicture::pictureJob(const char* pictureFile, const char* versionFile,
                                     GRCdisplay& canvas, const GRCfont& font, bool grey) {
  if (pictureFile == nullptr) return "No picture or version file specified";
  if (picture_.loadFile(pictureFile) != 0) return std::string("Cannot load picture ") + pictureFile;
  if (versionFile != nullptr && version_.readFile(versionFile) != 0)
    return std::string("Cannot load version info from ") + versionFile;
  if (font.data() == nullptr) return "No font specified!";
  // The label drawn later points at this member, not at the caller's font.
  font_.assign(&font);
  grey_ = grey;
  compose(canvas);
  return {};
}

void PanelPicture::compose(GRCdisplay& canvas) {
  if (!picture_.isEmpty()) {
    // A picture smaller than the canvas cannot be reduced: it is shown as loaded.
    QNTpicprocShrink shrink(canvas.width(), canvas.height());
    (void)picture_.transform(shrink);
    // Grey conversion comes after the shrink, so it works on the picture at its final size.
    if (grey_) {
      PicGray4 grey;
      (void)picture_.process(grey);
    }
    // The drawable gets a pointer to picture_, which therefore has to stay unchanged until the
    // draw is done.
    GRCqkPicture2 drawable(GRCpoint(0, 0), &picture_);
    canvas.draw(drawable);
  } else {
    canvas.clear(0);
  }
  if (version_.kind != QNTvknSwVersion::kNone) drawVersion(canvas);
}

void PanelPicture::drawVersion(GRCdisplay& canvas) {
  const std::string text =
      std::string(version_.product.text()) + " " + std::string(version_.version.text());
  GRCtext label;
  label.setColors(kWhite, kGrcNoColour, 0);
  label.setFont(&font_, 0);
  label.setText(text.c_str());
  const GRCpoint extent = label.measure(text.c_str(), true, nullptr, 0);
  const GRCpoint boxSize(extent.x + 5, extent.y + 5);
  // Anchored to the bottom edge, 2 pixels in from the left and from below: on a canvas 64 high, a
  // text 13 high gives a box of 18 and a top at 64 - 2 - 18 = 44.
  const GRCpoint boxPos(2, canvas.height() - 2 - boxSize.y);
  // The order of the three draws matters: the fill covers the picture under the box, then the
  // frame and the label go on top of it.
  GRCroundrectF fill(boxPos, boxSize, 0, kCorner);
  canvas.draw(fill);
  GRCroundrectB frame(boxPos, boxSize, kWhite, kCorner, 1);
  canvas.draw(frame);
  label.place(boxPos, boxSize, 1, 1);
  canvas.draw(label);
}
