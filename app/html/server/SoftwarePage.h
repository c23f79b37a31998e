// The check of an update archive against this hardware: the builds that cannot drive the
// unit's front panel, AES/EBU option or processor module. Not the archive reader
// (QNTvknSwUpdate) and not the page (ORVANEserver::softwarePage).
#pragma once

#include <string>

#include "QNFTlib/update/QNTvknSwVersion.h"

struct HardwareFlags {
  bool newOled = false;
  bool aesEbu = false;
  bool newCpu = false;
};

// The refusal text of the first row that holds for the archive ("The uploaded software "
// and its version first), empty when the archive suits the unit.
std::string hardwareRefusal(const QNTvknSwVersion& record, const HardwareFlags& unit);
