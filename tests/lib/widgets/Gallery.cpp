#include "Gallery.h"

#include "support/DisplayPicture.h"

namespace qntest {

std::string saveGallery(const GRCdisplay& display, const std::string& control,
                        const std::string& state) {
  return writeDisplayPngIn(display, "widget-gallery", control + "-" + state);
}

}  // namespace qntest
