// The mixer of the unit's analog codec: six fixed elements (Headphone, Line Out, Line
// In, Line In Level, MicBoost, Phantom) and the operations the processes use. Not for
// other cards' controls: the element set is fixed.
#pragma once

#include <cstdint>

#include "QNFTlib/alsa/QNTalsaMixer.h"
#include "QNFTlib/alsa/QNTalsaMixerElem.h"

class QNTprint;

class QNTalsaCodecMixer : public QNTalsaMixer {
 public:
  enum {
    kHeadphone = 0,
    kLineOut = 1,
    kLineIn = 2,
    kLineInLevel = 3,
    kMicBoost = 4,
    kPhantom = 5,
    kElements = 6
  };
  static constexpr int kMaxOutlevel = 127;

  explicit QNTalsaCodecMixer(QNTalsaSimple& alsa = QNTalsaSimple::real()) : QNTalsaMixer(alsa) {}

  int open(bool lineLevelOnly, const char* card);
  int setDefaults();
  int setOutlevel(long value, uint32_t mask) { return volume(kLineOut, value, mask); }
  int setHeadphoneLevel(long value, uint32_t mask) { return volume(kHeadphone, value, mask); }
  int setLineInVolume(long value, uint32_t mask) { return volume(kLineIn, value, mask); }
  int setLineInLevelVolume(long value, uint32_t mask) { return volume(kLineInLevel, value, mask); }
  int setPhantom(bool on, uint32_t mask);
  int setMicBoost(bool on, uint32_t mask);
  static int maxOutlevel() { return kMaxOutlevel; }
  int lineInDefault() const { return lineLevelOnly_ ? 24 : 0; }
  QNTalsaMixerElem& element(int index) {
    return elems_[index >= 0 && index < kElements ? index : 0];
  }
  int bindElement(int index, const char* name, bool playback);
  void dump(QNTprint& p);

  uint32_t phantomMask() const { return phantomMask_; }
  uint32_t micBoostMask() const { return micBoostMask_; }

 private:
  int volume(int index, long value, uint32_t mask);
  // Raw volume on channels 0 and 1 of an element with individual volumes.
  int individual(int index, long value);
  int switchesOn(int index);

  QNTalsaMixerElem elems_[kElements];
  uint32_t phantomMask_ = 0;
  uint32_t micBoostMask_ = 0;
  uint8_t lineLevelOnly_ = 0;
};
