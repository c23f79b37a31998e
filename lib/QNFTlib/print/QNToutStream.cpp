/*
 * Relative moves take their limits and result from the derived seek.
 */
#include "QNFTlib/print/QNToutStream.h"

int QNToutStream::seekRelative(int offset) { return seek(tell() + offset); }
