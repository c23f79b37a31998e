// A selected codec mode and channel count, checked against the shared tables and
// reported as the check lines of the log, with the bit-rate limits of the selection
// and the JSON text of all bit-rate lists that the web interface serves. Not a setting:
// the variables sENCMODE, sMINBR and sMAXBR hold what the unit uses.
#pragma once

#include <cstdint>

class QNTprint;

class CodecMode {
 public:
  // Mode 0, stereo; reports go to printer when there is one.
  explicit CodecMode(QNTprint* printer = nullptr) : printer_(printer) {}

  // Mode 14 or higher, or channels other than 1 and 2 and not negative: reported and
  // nothing changes. Else a mode of 0 and above and channels 1 or 2 are taken (negative
  // values keep the current ones) and the selection is reported with its limits.
  void check(int32_t mode, int32_t channels);

  int32_t mode() const { return mode_; }
  int32_t channelIndex() const { return channelIndex_; }
  // Of the selection, kbit/s.
  int32_t minBitrate() const;
  int32_t maxBitrate() const;

  // The JSON text of the optimum and list of every mode, mono and stereo.
  static void printBitratesJson(QNTprint& printer);

 private:
  int32_t mode_ = 0;
  int32_t channelIndex_ = 1;
  QNTprint* printer_;
};
