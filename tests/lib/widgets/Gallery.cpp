/*
 * Saves a display as a PNG in the build tree and answers with a failed assertion naming the path
 * when the picture cannot be written or pngcheck rejects it.
 */
#include "lib/widgets/Gallery.h"

#include <sys/stat.h>

#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"

namespace widgettest {

::testing::AssertionResult saveGallery(const GRCdisplay& display, const std::string& name) {
  const std::string folder = std::string(QN_BINARY_DIR) + "/widget-gallery";
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name + ".png";
  if (!qntest::writeDisplayPngFile(display, path)) {
    return ::testing::AssertionFailure() << "could not write " << path;
  }
  // Starts as a failure, so only a reported 0 passes.
  int status = -1;
  const std::string report = qntest::commandOutput({"pngcheck", "-q", path}, &status, {}, true);
  if (status != 0) return ::testing::AssertionFailure() << "pngcheck " << path << ": " << report;
  return ::testing::AssertionSuccess();
}

}  // namespace widgettest
