/*
 * Ties the five codec settings to system variables and narrows the bit rates to what the encoding
 * mode allows for a channel count. The constructor attaches each member to its variable in the
 * model; currentValues() reads them and setChannels() writes the two bit rates. The desktop passes
 * both calls on to the other windows.
 */
#include "app/ui/desktop/R7setupCodec.h"

#include <string>

#include "app/common/CodecMode.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7sysifc.h"

R7setupCodec::R7setupCodec(R7sysifc* model)
    : R7win(model),
      encodingMode(QNNsysvar::sENCMODE, nullptr),
      bitrateMin(QNNsysvar::sMINBR, nullptr),
      bitrateMax(QNNsysvar::sMAXBR, nullptr),
      bufferingMin(QNNsysvar::sMINDECBUF, nullptr),
      bufferingMax(QNNsysvar::sMAXDECBUF, nullptr) {
  id = kId;
  defaultId = 3;
  (void)encodingMode.attach(&sysifc->variables, QNNsysvar::sENCMODE, nullptr);
  (void)bitrateMin.attach(&sysifc->variables, QNNsysvar::sMINBR, nullptr);
  (void)bitrateMax.attach(&sysifc->variables, QNNsysvar::sMAXBR, nullptr);
  (void)bufferingMin.attach(&sysifc->variables, QNNsysvar::sMINDECBUF, nullptr);
  (void)bufferingMax.attach(&sysifc->variables, QNNsysvar::sMAXDECBUF, nullptr);
}

std::array<int32_t, 5> R7setupCodec::currentValues() const {
  // Callers get the values by position, so this order is part of the interface.
  return {static_cast<int32_t>(encodingMode.get()), static_cast<int32_t>(bitrateMin.get()),
          static_cast<int32_t>(bitrateMax.get()), static_cast<int32_t>(bufferingMin.get()),
          static_cast<int32_t>(bufferingMax.get())};
}

void R7setupCodec::setChannels(int channels) {
  CodecMode range;
  // check() has to come before the two limits are read, because they depend on the mode and
  // channel count given to it.
  range.check(static_cast<int32_t>(encodingMode.get()), channels);
  const int32_t low = range.minBitrate();
  const int32_t high = range.maxBitrate();
  // The logger is optional here; the bit rates are set with or without it.
  if (sysifc->logger != nullptr)
    sysifc->logger->logLine(1, "Codec setup rcvd chanCount=" + std::to_string(channels) +
                                   " -> bitrate range set to " + std::to_string(low) + " - " +
                                   std::to_string(high));
  (void)bitrateMin.setValue(static_cast<uint32_t>(low));
  (void)bitrateMax.setValue(static_cast<uint32_t>(high));
}
