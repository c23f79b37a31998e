/*
 * Binds the codec's fixed mixer elements by name and drives them through their index. open fills
 * the elements from kBindings and records each one's direction, which the later volume and switch
 * calls use to choose between playback and capture. With lineLevelOnly the last two entries,
 * MicBoost and Phantom, are left out, and their setters then do nothing and return 0. The two
 * switch masks remember the state per channel, so that changing one channel keeps the other.
 */
#include "QNFTlib/alsa/QNTalsaCodecMixer.h"

#include "QNFTlib/alsa/QNTalsaErrors.h"

namespace E = QNNalsaError;

namespace {
// Bits 0 and 1, that is channels 0 and 1.
constexpr uint32_t kBoth = 3;
struct Binding {
  const char* name;
  bool playback;
};
// The order must match the enum of the class, since the position here is the element index.
constexpr Binding kBindings[QNTalsaCodecMixer::kElements] = {
    {"Headphone", true},      {"Line Out", true}, {"Line In", false},
    {"Line In Level", false}, {"MicBoost", true}, {"Phantom", true},
};
}  // namespace

int QNTalsaCodecMixer::open(bool lineLevelOnly, const char* card) {
  if (const int r = QNTalsaMixer::open(card)) return r;
  lineLevelOnly_ = lineLevelOnly ? 1 : 0;
  // kMicBoost serves as a count: its value 4 stops the loop before MicBoost and Phantom.
  const int count = lineLevelOnly ? kMicBoost : kElements;
  for (int i = 0; i < count; ++i) {
    if (const int r = bindElement(i, kBindings[i].name, kBindings[i].playback)) return r;
  }
  return 0;
}

int QNTalsaCodecMixer::bindElement(int index, const char* name, bool playback) {
  QNTalsaMixerElem& e = element(index);
  const int r = e.bind(*this, name);
  if (r == 0) e.direction = playback ? 1 : 0;
  return r;
}

int QNTalsaCodecMixer::volume(int index, long value, uint32_t mask) {
  QNTalsaMixerElem& e = element(index);
  return e.setVolume(e.direction != 0, value, mask);
}

// Checks first that the element is bound and has individual volumes, so that setDefaults reports
// an unfit element by its own code.
int QNTalsaCodecMixer::individual(int index, long value) {
  QNTalsaMixerElem& e = element(index);
  if (!e.bound()) return E::kNotBound;
  if (e.dir(e.direction != 0).volumeType != QNTalsaMixerElem::kIndividual) return E::kNotAvailable;
  return e.setVolume(e.direction != 0, value, kBoth);
}

int QNTalsaCodecMixer::switchesOn(int index) {
  QNTalsaMixerElem& e = element(index);
  if (!e.bound()) return E::kNotBound;
  if (e.dir(e.direction != 0).switchType == QNTalsaMixerElem::kNone) return E::kNotAvailable;
  return e.setSwitch(e.direction != 0, QNTalsaMixerElem::kAllChannels);
}

// Stops at the first error and leaves the settings already made in place. Volumes are set before
// the switches are turned on.
int QNTalsaCodecMixer::setDefaults() {
  phantomMask_ = 0;
  micBoostMask_ = 0;
  if (const int r = individual(kLineOut, kMaxOutlevel)) return r;
  if (const int r = individual(kHeadphone, 0)) return r;
  if (const int r = individual(kLineInLevel, 0)) return r;
  if (const int r = individual(kLineIn, lineInDefault())) return r;
  for (int i : {kLineOut, kHeadphone, kLineIn}) {
    if (const int r = switchesOn(i)) return r;
  }
  if (!lineLevelOnly_) {
    phantomMask_ &= ~kBoth;
    QNTalsaMixerElem& e = element(kPhantom);
    if (!e.bound()) return E::kNotBound;
    if (e.dir(true).switchType == QNTalsaMixerElem::kNone) return E::kNotAvailable;
    if (const int r = e.setSwitch(e.direction != 0, phantomMask_)) return r;
  }
  return setMicBoost(false, kBoth);
}

// A set bit means on. From mask 1, switching channel 1 on (mask 2) gives 2 | (1 & ~2) = 3.
int QNTalsaCodecMixer::setPhantom(bool on, uint32_t mask) {
  if (lineLevelOnly_) return 0;
  phantomMask_ = (on ? mask : 0) | (phantomMask_ & ~mask);
  QNTalsaMixerElem& e = element(kPhantom);
  return e.setSwitch(e.direction != 0, phantomMask_);
}

// The bits are inverted against setPhantom: a set bit means no boost. setDefaults leaves 3;
// switching channel 0 on (mask 1) then gives 3 & ~1 = 2.
int QNTalsaCodecMixer::setMicBoost(bool on, uint32_t mask) {
  if (lineLevelOnly_) return 0;
  micBoostMask_ = (on ? 0 : mask) | (micBoostMask_ & ~mask);
  QNTalsaMixerElem& e = element(kMicBoost);
  return e.setSwitch(e.direction != 0, micBoostMask_);
}

// An open that failed halfway leaves elements unbound, hence the check in the loop.
void QNTalsaCodecMixer::dump(QNTprint& p) {
  const int count = lineLevelOnly_ ? kMicBoost : kElements;
  for (int i = 0; i < count; ++i) {
    if (elems_[i].bound()) elems_[i].dump(p);
  }
}
