// The widget gallery: pictures of the toolkit's controls in each of their states, kept as
// <build>/widget-gallery/<control>-<state>.png for review.
#pragma once

#include <string>

#include "graphics/GRCdisplay.h"

namespace qntest {

// Writes the display as the gallery picture of control in state; its path, "" when it
// could not be written.
std::string saveGallery(const GRCdisplay& display, const std::string& control,
                        const std::string& state);

}  // namespace qntest
