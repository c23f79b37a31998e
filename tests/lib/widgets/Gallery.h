// The widget gallery: every control drawn in each of its states, kept as
// <build>/widget-gallery/<control>-<state>.png for review.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"

namespace widgettest {

// Writes the display as the gallery's picture name ("selector-editing") and has
// pngcheck read it.
::testing::AssertionResult saveGallery(const GRCdisplay& display, const std::string& name);

}  // namespace widgettest
