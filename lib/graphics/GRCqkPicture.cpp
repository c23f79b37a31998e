/*
 * Draws its own pixels whole at the origin, through the filter when one is set, in which case the
 * key plays no part.
 */
#include "graphics/GRCqkPicture.h"

#include "graphics/GRCdisplay.h"

// loadResult_ is not taken over and stays 0 in the copy.
GRCqkPicture::GRCqkPicture(const GRCqkPicture& other)
    : QNTpicture(), GRCdrawPos(other.position()), key_(other.key_), filter_(other.filter_) {
  assign(&other);
}

GRCqkPicture::GRCqkPicture(const GRCpoint& position, const char* fileName) : GRCdrawPos(position) {
  if (fileName != nullptr && fileName[0] != '\0') loadResult_ = loadFile(fileName);
}

void GRCqkPicture::draw(GRCdisplay& display, const GRCpoint& origin) {
  const GRCpoint size{width(), height()};
  if (filter_ != nullptr)
    display.blitFilter({0, 0}, size, pixels(), stride(), origin, filter_);
  else
    display.blitKey({0, 0}, size, pixels(), stride(), origin, key_);
}
