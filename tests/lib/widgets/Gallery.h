// The widget gallery: every control in each of its states as a PNG for review, under
// <build>/widget-gallery/<control>-<state>.png.
#pragma once

#include <string>

#include "graphics/GRCdisplay.h"

namespace wictest {

// Writes the display; the file's path, "" when it could not be written.
std::string saveGallery(const GRCdisplay& display, const std::string& control,
                        const std::string& state);

}  // namespace wictest
