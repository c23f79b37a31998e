// The calls of ALSA's simple-mixer interface that the mixer wrapper makes, behind one
// interface so that tests can stand in for a sound card. Not a mixer: QNTalsaMixer and
// QNTalsaMixerElem hold the state. Each function mirrors the snd_mixer_* call of the same
// name and returns what it returns.
#pragma once

#include <string>

class QNTalsaSimple {
 public:
  using Mixer = void*;
  using Elem = void*;

  virtual ~QNTalsaSimple() = default;
  virtual int open(Mixer* mixer) = 0;
  virtual int attach(Mixer mixer, const char* card) = 0;
  virtual int selemRegister(Mixer mixer) = 0;
  virtual int load(Mixer mixer) = 0;
  virtual void free(Mixer mixer) = 0;
  virtual void close(Mixer mixer) = 0;
  virtual Elem first(Mixer mixer) = 0;
  virtual Elem next(Elem elem) = 0;
  virtual Elem find(Mixer mixer, const char* name, unsigned index) = 0;
  virtual std::string name(Elem elem) = 0;
  virtual std::string channelName(int channel) = 0;
  virtual bool hasChannel(Elem elem, bool playback, int channel) = 0;
  virtual int enumItems(Elem elem) = 0;  // negative: not enumerated
  virtual std::string enumItemName(Elem elem, int item) = 0;
  virtual bool hasVolume(Elem elem, bool playback) = 0;
  virtual bool volumeJoined(Elem elem, bool playback) = 0;
  virtual bool hasSwitch(Elem elem, bool playback) = 0;
  virtual bool switchJoined(Elem elem, bool playback) = 0;
  virtual bool commonVolume(Elem elem) = 0;
  virtual bool commonSwitch(Elem elem) = 0;
  virtual int volumeRange(Elem elem, bool playback, long* min, long* max) = 0;
  virtual int dBRange(Elem elem, bool playback, long* min, long* max) = 0;
  virtual int setSwitchAll(Elem elem, bool playback, int value) = 0;
  virtual int setSwitch(Elem elem, bool playback, int channel, int value) = 0;
  virtual int getSwitch(Elem elem, bool playback, int channel, int* value) = 0;
  virtual int setVolumeAll(Elem elem, bool playback, long value) = 0;
  virtual int setVolume(Elem elem, bool playback, int channel, long value) = 0;
  virtual int getVolume(Elem elem, bool playback, int channel, long* value) = 0;
  virtual int setDbAll(Elem elem, bool playback, long centiDb, int roundDir) = 0;
  virtual int setDb(Elem elem, bool playback, int channel, long centiDb, int roundDir) = 0;

  // libasound itself.
  static QNTalsaSimple& real();
};
