/*
 * Takes a snapshot of an element's channels, limits and control types in bind() and lets the later
 * calls decide from it what the element can do. Volume and switch calls pass check() first and
 * then use the Direction for playback or capture. The current volumes and switch states are not
 * kept; they are read from the mixer at each call. bind() has to succeed first, and again after
 * the mixer is reopened, because elem_ points into the loaded mixer.
 */
#include "QNFTlib/alsa/QNTalsaMixerElem.h"

#include <cmath>

#include "QNFTlib/alsa/QNTalsaErrors.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

namespace E = QNNalsaError;

namespace {
// The numbers must stay equal to kNone, kJoined and kIndividual, which the callers compare with. A
// missing control gives 0 whatever joined says.
uint32_t typeOf(bool has, bool joined) { return !has ? 0u : joined ? 1u : 2u; }
const char* typeName(uint32_t t) { return t == 0 ? "none" : t == 1 ? "joined" : "separate"; }
}  // namespace

int QNTalsaMixerElem::bind(QNTalsaMixer& mixer, const char* name) {
  // Cleared before anything can fail, so a failed bind leaves the object unbound instead of
  // pointing at the previous element.
  elem_ = nullptr;
  if (mixer.handle() == nullptr) return E::kNotBound;
  alsa_ = &mixer.alsa();
  cardName = mixer.cardName();
  elementName = name;
  QNTalsaSimple::Elem e = alsa_->find(mixer.handle(), name, 0);
  if (e == nullptr) return E::kNoElement;
  elem_ = e;
  elementName = alsa_->name(e).c_str();
  for (bool pb : {true, false}) {
    Direction& d = pb ? playback_ : capture_;
    // The channel bits below are only ever added, so bits of an earlier binding must go first. The
    // zeros also remain as limits when a range call writes nothing.
    d = Direction();
    for (int c = 0; c < kChannels; ++c) {
      if (alsa_->hasChannel(e, pb, c)) d.channels |= 1u << c;
    }
    alsa_->volumeRange(e, pb, &d.volumeMin, &d.volumeMax);
    d.switchType = typeOf(alsa_->hasSwitch(e, pb), alsa_->switchJoined(e, pb));
    d.volumeType = typeOf(alsa_->hasVolume(e, pb), alsa_->volumeJoined(e, pb));
    long lo = 0, hi = 0;
    alsa_->dBRange(e, pb, &lo, &hi);
    // libasound counts in hundredths of a dB: -5000 becomes -50.0.
    d.dbMin = static_cast<double>(lo) / 100.0;
    d.dbMax = static_cast<double>(hi) / 100.0;
  }
  const int items = alsa_->enumItems(e);
  // A negative count means not enumerated; it becomes 0, which enumItems() refuses.
  enumCount = items > 0 ? items : 0;
  commonVolume = alsa_->commonVolume(e) ? 1 : 0;
  commonSwitch = alsa_->commonSwitch(e) ? 1 : 0;
  return 0;
}

int QNTalsaMixerElem::check(bool playback, bool forSwitch) const {
  if (elem_ == nullptr) return E::kNotBound;
  const Direction& d = dir(playback);
  return (forSwitch ? d.switchType : d.volumeType) == kNone ? E::kNotAvailable : 0;
}

int QNTalsaMixerElem::setSwitch(bool playback, uint32_t mask) {
  if (const int r = check(playback, true)) return r;
  const bool whole = mask == 0 || mask == kAllChannels;
  // A joined switch has one state for all channels, so it accepts just the masks 0 and
  // kAllChannels; 0x1 is refused.
  if (!whole && dir(playback).switchType == kJoined) return E::kNotAvailable;
  if (whole) return alsa_->setSwitchAll(elem_, playback, mask != 0 ? 1 : 0);
  int r = 0;
  for (int c = 0; c < kChannels; ++c) {
    // Channels with a clear bit are written too: mask 0x1 passes 1 for channel 0 and 0 for
    // channels 1 to 9. An error stops the loop with the earlier channels already changed.
    r = alsa_->setSwitch(elem_, playback, c, (mask >> c) & 1);
    if (r != 0) return r;
  }
  return r;
}

// A failed check comes back as the negative code converted to unsigned: kNotBound, -8447, is
// 0xFFFFDF01.
uint32_t QNTalsaMixerElem::getSwitch(bool playback) {
  if (const int r = check(playback, true)) return static_cast<uint32_t>(r);
  uint32_t bits = 0;
  for (int c = 0; c < kChannels; ++c) {
    int v = 0;
    // A channel whose state cannot be read counts as off.
    if (alsa_->getSwitch(elem_, playback, c, &v) == 0 && v == 1) bits |= 1u << c;
  }
  return bits;
}

int QNTalsaMixerElem::setVolume(bool playback, long value, uint32_t mask) {
  if (const int r = check(playback, false)) return r;
  if (mask != kAllChannels && dir(playback).volumeType == kJoined) return E::kNotAvailable;
  if (mask == kAllChannels) return alsa_->setVolumeAll(elem_, playback, value);
  // Drops channels the element lacks: mask 0x6 on channels 0x3 leaves 0x2, channel 1 alone. If
  // nothing is left, the call succeeds without a change.
  const uint32_t selected = mask & dir(playback).channels;
  for (int c = 0; c < kChannels; ++c) {
    if (((selected >> c) & 1) == 0) continue;
    if (const int r = alsa_->setVolume(elem_, playback, c, value)) return r;
  }
  return 0;
}

int QNTalsaMixerElem::setVolumeDb(bool playback, double db, uint32_t mask) {
  if (const int r = check(playback, false)) return r;
  if (mask != kAllChannels && dir(playback).volumeType == kJoined) return E::kNotAvailable;
  // The limits are applied before the cast, since converting a double too large for long is
  // undefined. The fraction is cut towards zero: -12.345 dB becomes -1234, and 2000 dB becomes
  // 100000.
  const long centi = db < -1000.0  ? -100000
                     : db > 1000.0 ? 100000
                                   : static_cast<long>(std::trunc(db * 100.0));
  // The -1 has libasound round down to a step the control really has.
  if (mask == kAllChannels) return alsa_->setDbAll(elem_, playback, centi, -1);
  const uint32_t selected = mask & dir(playback).channels;
  for (int c = 0; c < kChannels; ++c) {
    if (((selected >> c) & 1) == 0) continue;
    if (const int r = alsa_->setDb(elem_, playback, c, centi, -1)) return r;
  }
  return 0;
}

int QNTalsaMixerElem::getVolume(bool playback, uint32_t mask) {
  if (const int r = check(playback, false)) return r;
  const uint32_t selected = mask & dir(playback).channels;
  long long total = 0;
  int count = 0;
  for (int c = 0; c < kChannels; ++c) {
    if (((selected >> c) & 1) == 0) continue;
    long v = 0;
    if (const int r = alsa_->getVolume(elem_, playback, c, &v)) return r;
    total += v;
    ++count;
  }
  // The mean of the selected channels, cut to an integer: 40 and 45 give 42. With no channel
  // selected the result is 0, which also avoids the division by zero.
  return count == 0 ? 0 : static_cast<int>(total / count);
}

int QNTalsaMixerElem::volumeToDb(bool playback, long value, double* out) {
  if (const int r = check(playback, false)) return r;
  const Direction& d = dir(playback);
  // Equal limits would divide by zero.
  if (d.volumeMax == d.volumeMin) return E::kNotAvailable;
  *out = d.dbMin + static_cast<double>(value) * (d.dbMax - d.dbMin) /
                       static_cast<double>(d.volumeMax - d.volumeMin);
  return 0;
}

int QNTalsaMixerElem::enumItems(std::vector<std::string>& items) {
  if (elem_ == nullptr) return E::kNotBound;
  if (enumCount <= 0) return E::kNotEnumerated;
  // Cleared after both checks, so the caller's list survives an error.
  items.clear();
  for (int i = 0; i < enumCount; ++i) items.push_back(alsa_->enumItemName(elem_, i));
  return 0;
}

void QNTalsaMixerElem::dump(QNTprint& p) {
  p << QNmLock << cardName.text() << ": " << elementName.text() << "\n"
    << "  Joined rec/play switches: " << (commonSwitch ? "yes" : "no") << "\n"
    << "  Joined rec/play volume  : " << (commonVolume ? "yes" : "no") << "\n"
    << "  Recording: ";
  dumpDirection(p, capture_);
  p << "  Playback: ";
  dumpDirection(p, playback_);
  p << QNmUnlock;
}

void QNTalsaMixerElem::dumpDirection(QNTprint& p, const Direction& d) {
  // No channels ends the report for this direction, so its volume and switch types are not
  // printed.
  if (d.channels == 0) {
    p << "not available\n";
    return;
  }
  p << "\n    Channel bitmask: " << QNmBin << d.channels << QNmDec << "\n"
    << "    Volume type    : " << typeName(d.volumeType) << "\n";
  if (d.volumeType != kNone) {
    p << "    Volume range   : " << static_cast<int64_t>(d.volumeMin) << " - "
      << static_cast<int64_t>(d.volumeMax) << ", " << d.dbMin << "dB - " << d.dbMax << "dB\n"
      << "    Volume control : " << (d.volumeType == kIndividual ? "individual" : "joined") << "\n";
  }
  p << "    Switch type    : " << typeName(d.switchType) << "\n";
}
