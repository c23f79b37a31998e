// One simple element of an open mixer with its channels, ranges, dB limits and switches
// per direction. Not thread-safe; valid while its mixer stays open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QNFTlib/alsa/QNTalsaMixer.h"

class QNTprint;

class QNTalsaMixerElem {
 public:
  static constexpr uint32_t kAllChannels = 0xFFFFFFFFu;
  static constexpr int kChannels = 10;
  enum : uint32_t { kNone = 0, kJoined = 1, kIndividual = 2 };

  struct Direction {
    uint32_t channels = 0;
    uint32_t volumeType = 0;
    uint32_t switchType = 0;
    long volumeMin = 0;
    long volumeMax = 0;
    double dbMin = 0;
    double dbMax = 0;
  };

  int bind(QNTalsaMixer& mixer, const char* name);
  int setSwitch(bool playback, uint32_t mask);
  uint32_t getSwitch(bool playback);
  int setVolume(bool playback, long value, uint32_t mask);
  int getVolume(bool playback, uint32_t mask);
  int setVolumeDb(bool playback, double db, uint32_t mask);
  int volumeToDb(bool playback, long value, double* out);
  int enumItems(std::vector<std::string>& items);
  void dump(QNTprint& p);
  void dumpDirection(QNTprint& p, const Direction& d);

  const Direction& dir(bool playback) const { return playback ? playback_ : capture_; }
  bool bound() const { return elem_ != nullptr; }

  QNTalsaSimple::Elem elem_ = nullptr;
  QNTalsaSimple* alsa_ = nullptr;
  QNTastr cardName;
  QNTastr elementName;
  uint8_t commonSwitch = 1;
  uint8_t commonVolume = 1;
  int32_t enumCount = 0;
  Direction playback_;
  Direction capture_;
  uint8_t direction = 0;

 private:
  // 0 when the element is bound and has that kind of control in the direction.
  int check(bool playback, bool forSwitch) const;
};
