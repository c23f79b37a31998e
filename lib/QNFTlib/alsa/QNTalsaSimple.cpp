/*
 * Passes each call on to libasound, choosing the playback or capture function by the direction
 * flag. It keeps no state: handles and elements travel through the interface as void pointers, so
 * that its users need no ALSA header, and are cast back here. Result codes go back unchanged; null
 * names become empty strings.
 */
#include "QNFTlib/alsa/QNTalsaSimple.h"

#include <alsa/asoundlib.h>

namespace {

// The casts are unchecked, so M must be given a pointer from snd_mixer_open and E one from an
// element call. Mixing them up would still compile, as both arrive as void*.
snd_mixer_t* M(void* m) { return static_cast<snd_mixer_t*>(m); }
snd_mixer_elem_t* E(void* e) { return static_cast<snd_mixer_elem_t*>(e); }
snd_mixer_selem_channel_id_t C(int c) { return static_cast<snd_mixer_selem_channel_id_t>(c); }

class RealAlsa : public QNTalsaSimple {
 public:
  int open(Mixer* mixer) override {
    // Starts as null, so a failed open hands the caller null rather than an indeterminate pointer.
    snd_mixer_t* m = nullptr;
    const int r = snd_mixer_open(&m, 0);
    *mixer = m;
    return r;
  }
  int attach(Mixer m, const char* card) override { return snd_mixer_attach(M(m), card); }
  // The null arguments ask for the default registration and for no class pointer in return.
  // Without this step load() would have no class to build simple elements from.
  int selemRegister(Mixer m) override { return snd_mixer_selem_register(M(m), nullptr, nullptr); }
  int load(Mixer m) override { return snd_mixer_load(M(m)); }
  // Unloads the elements, so an Elem obtained from this mixer must not be used afterwards.
  void free(Mixer m) override { snd_mixer_free(M(m)); }
  void close(Mixer m) override { snd_mixer_close(M(m)); }
  // Null for a mixer without elements; next() likewise gives null after the last one, which ends
  // the caller's loop.
  Elem first(Mixer m) override { return snd_mixer_first_elem(M(m)); }
  Elem next(Elem e) override { return snd_mixer_elem_next(E(e)); }
  Elem find(Mixer m, const char* name, unsigned index) override {
    snd_mixer_selem_id_t* id = nullptr;
    // The id lives on this function's stack and vanishes on return, so there is nothing to free.
    // The element found belongs to the mixer, not to the id.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, name);
    snd_mixer_selem_id_set_index(id, index);
    return snd_mixer_find_selem(M(m), id);
  }
  std::string name(Elem e) override {
    const char* n = snd_mixer_selem_get_name(E(e));
    // Building a std::string from a null pointer is undefined, hence the empty text, which
    // elementNames() reports as an unnamed element.
    return n ? n : "";
  }
  std::string channelName(int c) override {
    const char* n = snd_mixer_selem_channel_name(C(c));
    return n ? n : "";
  }
  bool hasChannel(Elem e, bool pb, int c) override {
    return pb ? snd_mixer_selem_has_playback_channel(E(e), C(c))
              : snd_mixer_selem_has_capture_channel(E(e), C(c));
  }
  int enumItems(Elem e) override {
    // Asks first whether the element is enumerated; -1 keeps "not enumerated" apart from a count.
    return snd_mixer_selem_is_enumerated(E(e)) ? snd_mixer_selem_get_enum_items(E(e)) : -1;
  }
  std::string enumItemName(Elem e, int item) override {
    // Zero-filled and passed one byte short, so the text is terminated even when a name fills all
    // 99 characters. The call's result is ignored; if it wrote nothing, the name is empty.
    char buf[100] = {};
    snd_mixer_selem_get_enum_item_name(E(e), static_cast<unsigned>(item), sizeof buf - 1, buf);
    return buf;
  }
  bool hasVolume(Elem e, bool pb) override {
    return pb ? snd_mixer_selem_has_playback_volume(E(e))
              : snd_mixer_selem_has_capture_volume(E(e));
  }
  bool volumeJoined(Elem e, bool pb) override {
    return pb ? snd_mixer_selem_has_playback_volume_joined(E(e))
              : snd_mixer_selem_has_capture_volume_joined(E(e));
  }
  bool hasSwitch(Elem e, bool pb) override {
    return pb ? snd_mixer_selem_has_playback_switch(E(e))
              : snd_mixer_selem_has_capture_switch(E(e));
  }
  bool switchJoined(Elem e, bool pb) override {
    return pb ? snd_mixer_selem_has_playback_switch_joined(E(e))
              : snd_mixer_selem_has_capture_switch_joined(E(e));
  }
  bool commonVolume(Elem e) override { return snd_mixer_selem_has_common_volume(E(e)); }
  bool commonSwitch(Elem e) override { return snd_mixer_selem_has_common_switch(E(e)); }
  int volumeRange(Elem e, bool pb, long* min, long* max) override {
    return pb ? snd_mixer_selem_get_playback_volume_range(E(e), min, max)
              : snd_mixer_selem_get_capture_volume_range(E(e), min, max);
  }
  // Limits are in hundredths of a dB, the unit setDb() and setDbAll() take as well.
  int dBRange(Elem e, bool pb, long* min, long* max) override {
    return pb ? snd_mixer_selem_get_playback_dB_range(E(e), min, max)
              : snd_mixer_selem_get_capture_dB_range(E(e), min, max);
  }
  int setSwitchAll(Elem e, bool pb, int v) override {
    return pb ? snd_mixer_selem_set_playback_switch_all(E(e), v)
              : snd_mixer_selem_set_capture_switch_all(E(e), v);
  }
  int setSwitch(Elem e, bool pb, int c, int v) override {
    return pb ? snd_mixer_selem_set_playback_switch(E(e), C(c), v)
              : snd_mixer_selem_set_capture_switch(E(e), C(c), v);
  }
  int getSwitch(Elem e, bool pb, int c, int* v) override {
    return pb ? snd_mixer_selem_get_playback_switch(E(e), C(c), v)
              : snd_mixer_selem_get_capture_switch(E(e), C(c), v);
  }
  int setVolumeAll(Elem e, bool pb, long v) override {
    return pb ? snd_mixer_selem_set_playback_volume_all(E(e), v)
              : snd_mixer_selem_set_capture_volume_all(E(e), v);
  }
  int setVolume(Elem e, bool pb, int c, long v) override {
    return pb ? snd_mixer_selem_set_playback_volume(E(e), C(c), v)
              : snd_mixer_selem_set_capture_volume(E(e), C(c), v);
  }
  int getVolume(Elem e, bool pb, int c, long* v) override {
    return pb ? snd_mixer_selem_get_playback_volume(E(e), C(c), v)
              : snd_mixer_selem_get_capture_volume(E(e), C(c), v);
  }
  // dir chooses the rounding when the control has no step at exactly db: above 0 rounds up,
  // otherwise down.
  int setDbAll(Elem e, bool pb, long db, int dir) override {
    return pb ? snd_mixer_selem_set_playback_dB_all(E(e), db, dir)
              : snd_mixer_selem_set_capture_dB_all(E(e), db, dir);
  }
  int setDb(Elem e, bool pb, int c, long db, int dir) override {
    return pb ? snd_mixer_selem_set_playback_dB(E(e), C(c), db, dir)
              : snd_mixer_selem_set_capture_dB(E(e), C(c), db, dir);
  }
};

}  // namespace

QNTalsaSimple& QNTalsaSimple::real() {
  // Built on first use, which C++ makes thread-safe, and shared by all callers. A mixer that takes
  // it as default argument is completed after it, so even a static mixer can still close itself
  // through it at exit.
  static RealAlsa alsa;
  return alsa;
}
