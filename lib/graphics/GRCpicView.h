// Picture views onto a display's pixels: the whole display, or a rectangle of it cut to
// the display. The views borrow the pixels; drawing on the display shows through them.
#pragma once

#include "QNFTlib/picture/QNTpicVbase.h"
#include "graphics/GRCrect.h"

class GRCdisplay;

// The display's whole pixel area (stride = display width); empty without pixels. The
// first form clears the view before.
void grcClearAndViewDisplay(QNTpicVbase& view, GRCdisplay& display);
void grcViewDisplay(QNTpicVbase& view, GRCdisplay& display);
// Negative x or y become 0; a negative width or height, or a corner outside the display,
// leaves the view empty; width and height are cut to the display.
void grcViewDisplayRect(QNTpicVbase& view, GRCdisplay& display, const GRCrect& rect);
