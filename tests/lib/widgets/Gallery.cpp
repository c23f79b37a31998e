#include "Gallery.h"

#include <sys/stat.h>

#include "support/DisplayPicture.h"

namespace wictest {

std::string saveGallery(const GRCdisplay& display, const std::string& control,
                        const std::string& state) {
  // The test pictures' writer, one folder over.
  const std::string folder = std::string(QN_BINARY_DIR) + "/widget-gallery";
  ::mkdir(folder.c_str(), 0755);
  return qntest::writeDisplayPng(display, "../widget-gallery/" + control + "-" + state);
}

}  // namespace wictest
