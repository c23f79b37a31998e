// A sound card for the mixer wrapper's tests: named elements with channels, ranges, dB
// limits, switches and volumes per channel, and a record of the calls that set them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QNFTlib/alsa/QNTalsaSimple.h"

// Models a mixer in memory: element handles are plain pointers into a list of elements, and
// setters change an element's fields, append a line to the call record, or do both. A test fills
// the list by hand or takes the ready-made set, lets the code under test work on it, then reads
// the fields and the record. Because handles point into the vector, the list must not grow while
// they are in use. The per-channel arrays have ten slots, so channel numbers must stay within
// 0..9.
struct FakeElem {
  std::string name;
  int channels = 2;      // channels 0 .. n-1 in both directions
  bool playback = true;  // which direction the controls are in
  bool volume = true, volumeJoined = false;
  bool sw = true, switchJoined = false;
  long min = 0, max = 127;
  long dbMin = -7400, dbMax = 600;
  long vol[10] = {};
  int on[10] = {};
};

class FakeAlsa : public QNTalsaSimple {
 public:
  std::vector<FakeElem> elems;
  std::vector<std::string> calls;
  int failAt = 0;  // 1 open, 2 attach, 3 register, 4 load
  // Only its address matters: open hands it out as a non-null mixer handle.
  int mixerToken = 0;

  // An unknown name yields the first element, so the list must not be empty.
  FakeElem& get(const std::string& name) {
    for (FakeElem& e : elems)
      if (e.name == name) return e;
    return elems.front();
  }
  static FakeAlsa codec() {
    FakeAlsa a;
    for (const char* n : {"Headphone", "Line Out", "MicBoost", "Phantom"})
      a.elems.push_back(FakeElem{n});
    // These two are capture controls: hasVolume, hasSwitch and hasChannel answer false for them
    // when asked about playback.
    for (const char* n : {"Line In", "Line In Level"}) {
      FakeElem e{n};
      e.playback = false;
      a.elems.push_back(e);
    }
    return a;
  }

  FakeElem* E(Elem e) { return static_cast<FakeElem*>(e); }
  int open(Mixer* m) override {
    *m = failAt == 1 ? nullptr : &mixerToken;
    return failAt == 1 ? -12 : 0;
  }
  int attach(Mixer, const char*) override { return failAt == 2 ? -2 : 0; }
  int selemRegister(Mixer) override { return failAt == 3 ? -5 : 0; }
  int load(Mixer) override { return failAt == 4 ? -5 : 0; }
  void free(Mixer) override { calls.push_back("free"); }
  void close(Mixer) override { calls.push_back("close"); }
  Elem first(Mixer) override { return elems.empty() ? nullptr : &elems[0]; }
  Elem next(Elem e) override {
    // The index comes from the handle's offset in the list: for the second of six elements it is 1
    // + 1 = 2, the third. After the last element the result is null, which ends the walk.
    const size_t i = static_cast<size_t>(E(e) - elems.data()) + 1;
    return i < elems.size() ? &elems[i] : nullptr;
  }
  Elem find(Mixer, const char* name, unsigned) override {
    for (FakeElem& e : elems)
      if (e.name == name) return &e;
    return nullptr;
  }
  std::string name(Elem e) override { return E(e)->name; }
  std::string channelName(int c) override {
    return c == 0 ? "Front Left" : c == 1 ? "Front Right" : "?";
  }
  bool hasChannel(Elem e, bool pb, int c) override {
    return pb == E(e)->playback && c < E(e)->channels;
  }
  int enumItems(Elem) override { return -1; }
  std::string enumItemName(Elem, int) override { return ""; }
  bool hasVolume(Elem e, bool pb) override { return pb == E(e)->playback && E(e)->volume; }
  bool volumeJoined(Elem e, bool) override { return E(e)->volumeJoined; }
  bool hasSwitch(Elem e, bool pb) override { return pb == E(e)->playback && E(e)->sw; }
  bool switchJoined(Elem e, bool) override { return E(e)->switchJoined; }
  bool commonVolume(Elem) override { return false; }
  bool commonSwitch(Elem) override { return false; }
  int volumeRange(Elem e, bool, long* lo, long* hi) override {
    *lo = E(e)->min;
    *hi = E(e)->max;
    return 0;
  }
  int dBRange(Elem e, bool, long* lo, long* hi) override {
    *lo = E(e)->dbMin;
    *hi = E(e)->dbMax;
    return 0;
  }
  int setSwitchAll(Elem e, bool, int v) override {
    // Recorded, while setSwitch is not, so a test can tell one joint call from several calls per
    // channel. All ten slots are set, whatever the channel count.
    calls.push_back(E(e)->name + " switch all " + std::to_string(v));
    for (int& s : E(e)->on) s = v;
    return 0;
  }
  int setSwitch(Elem e, bool, int c, int v) override {
    if (c < E(e)->channels) E(e)->on[c] = v;
    return 0;
  }
  int getSwitch(Elem e, bool, int c, int* v) override {
    *v = E(e)->on[c];
    // The value is written even for a channel beyond the element's count; the negative result
    // marks it as absent.
    return c < E(e)->channels ? 0 : -22;
  }
  int setVolumeAll(Elem e, bool, long v) override {
    calls.push_back(E(e)->name + " volume all " + std::to_string(v));
    for (long& x : E(e)->vol) x = v;
    return 0;
  }
  int setVolume(Elem e, bool, int c, long v) override {
    E(e)->vol[c] = v;
    return 0;
  }
  int getVolume(Elem e, bool, int c, long* v) override {
    *v = E(e)->vol[c];
    return 0;
  }
  int setDbAll(Elem e, bool, long db, int dir) override {
    // dB requests are recorded but not converted, and vol keeps its value, so a test checks them
    // in calls, for example as "Headphone dB all -600 0".
    calls.push_back(E(e)->name + " dB all " + std::to_string(db) + " " + std::to_string(dir));
    return 0;
  }
  int setDb(Elem e, bool, int c, long db, int dir) override {
    calls.push_back(E(e)->name + " dB " + std::to_string(c) + " " + std::to_string(db) + " " +
                    std::to_string(dir));
    return 0;
  }
};
