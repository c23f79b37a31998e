// The control device of the tests' sound card, an alsa-lib external control plugin
// ("type qncodec"): the six simple elements of the unit codec's mixer (volumes and
// switches of two channels each) and the IEC958 elements of the AES/EBU interface, with
// a model of its receiver. Values live in the card file, so they outlast each opener.
//
// The receiver: with the AES/EBU cable plugged, it locks aes_lock_delay_ms after the last
// write to the transmitter ("IEC958 Playback TXC SPdif" or "TXC Channel") or the last
// change of the cable, on the rate that "TXC SPdif" codes. Its status (bit 0 lock, bits 1
// to 3 the rate code) and the received channel status (professional when "TXC SPdif" has
// bit 0 set: the "TXC Channel" bytes; else the consumer format with the rate in byte 3)
// follow from that; the switches unplug the cable, make it measure a wrong rate, drop
// the lock once per request, or fail the status read.
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/eventfd.h>
#include <unistd.h>

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include "StandInCard.h"

namespace alsacard {
namespace {

enum class Kind { volume, toggle, integer, iec958 };

struct Element {
  const char* name;
  snd_ctl_elem_iface_t iface;
  Kind kind;
  unsigned channels;
  long max;
  int dbMin;  // TLV scale in 1/100 dB of a volume
  int dbStep;
  bool writable;
};

// Indexes into the card file's values: elements 0 to 8 in value[], the IEC958 blocks
// in iec958[] by their iec index below.
enum : unsigned {
  kRxpStatus = 9,
  kRxcChannel,
  kRxpLockChange,
  kPlaybackDefault,
  kTxcState,
  kRxpProcessing,
  kTxcSpdif,
  kTxcChannel,
  kElementCount
};

constexpr snd_ctl_elem_iface_t kMixer = SND_CTL_ELEM_IFACE_MIXER;
constexpr snd_ctl_elem_iface_t kPcm = SND_CTL_ELEM_IFACE_PCM;

const Element kElements[kElementCount] = {
    {"Headphone Playback Volume", kMixer, Kind::volume, 2, 127, -12100, 100, true},
    {"Headphone Playback Switch", kMixer, Kind::toggle, 2, 1, 0, 0, true},
    {"Line Out Playback Volume", kMixer, Kind::volume, 2, 127, -12100, 100, true},
    {"Line Out Playback Switch", kMixer, Kind::toggle, 2, 1, 0, 0, true},
    {"Line In Capture Volume", kMixer, Kind::volume, 2, 127, -5175, 75, true},
    {"Line In Capture Switch", kMixer, Kind::toggle, 2, 1, 0, 0, true},
    {"Line In Level Capture Volume", kMixer, Kind::volume, 2, 3, 0, 600, true},
    {"MicBoost Playback Switch", kMixer, Kind::toggle, 2, 1, 0, 0, true},
    {"Phantom Playback Switch", kMixer, Kind::toggle, 2, 1, 0, 0, true},
    {"IEC958 Capture RXP Status", kPcm, Kind::integer, 1, 255, 0, 0, false},
    {"IEC958 Capture RXC Channel", kPcm, Kind::iec958, 1, 0, 0, 0, false},
    {"IEC958 Capture RXP Lock Change", kPcm, Kind::integer, 1, 1, 0, 0, true},
    {"IEC958 Playback Default", kPcm, Kind::iec958, 1, 0, 0, 0, true},
    {"IEC958 Playback TXC State", kPcm, Kind::integer, 1, 255, 0, 0, true},
    {"IEC958 Capture RXP Processing State", kPcm, Kind::integer, 1, 255, 0, 0, true},
    {"IEC958 Playback TXC SPdif", kPcm, Kind::integer, 1, 255, 0, 0, true},
    {"IEC958 Playback TXC Channel", kPcm, Kind::iec958, 1, 0, 0, 0, true},
};

// Slots of the IEC958 blocks in the card file.
unsigned iecSlot(snd_ctl_ext_key_t key) {
  switch (key) {
    case kRxcChannel: return 0;
    case kPlaybackDefault: return 1;
    default: return 2;
  }
}

struct Codec {
  snd_ctl_ext_t ext{};
  Card card;
  int events = -1;
};

Codec& codecOf(snd_ctl_ext_t* ext) { return *static_cast<Codec*>(ext->private_data); }

// Rates of the transmitter's "TXC SPdif" code (without the professional bit).
unsigned txRate(int32_t spdif) {
  switch (spdif & ~1) {
    case 0x14: return 32000;
    case 0x80: return 44100;
    case 0x00: return 48000;
    case 0x90: return 88200;
    case 0x10: return 96000;
    default: return 0;
  }
}

unsigned wrongRate(unsigned rate) {
  switch (rate) {
    case 32000: return 44100;
    case 44100: return 48000;
    case 48000: return 32000;
    case 88200: return 96000;
    default: return 88200;
  }
}

int32_t rxRateCode(unsigned rate) {
  switch (rate) {
    case 32000: return 0x0C;
    case 44100: return 0x0A;
    case 48000: return 0x08;
    case 88200: return 0x06;
    case 96000: return 0x04;
    default: return 0x0E;
  }
}

struct Reception {
  bool locked = false;
  unsigned rate = 0;
};

// What the receiver hears now; called with the card locked.
Reception receiver(Codec& codec, const Switches& s, bool statusRead) {
  CardState& st = *codec.card.state();
  const int64_t now = monotonicNs();
  if (st.aesCableSeen != static_cast<uint32_t>(s.aesCable)) {
    st.aesCableSeen = s.aesCable;
    st.aesCableChangedNs = now;
  }
  Reception r;
  const int64_t since = std::max(st.txChangedNs, st.aesCableChangedNs);
  r.rate = txRate(st.value[kTxcSpdif][0]);
  r.locked =
      s.aesCable && r.rate != 0 && now - since >= static_cast<int64_t>(s.aesLockDelayMs) * 1000000;
  if (statusRead && s.aesLockDrops != st.lockDropsServed) {
    st.lockDropsServed = s.aesLockDrops;
    st.txChangedNs = now;  // the receiver locks again after its delay
    r.locked = false;
  }
  if (s.aesWrongRate) r.rate = wrongRate(r.rate);
  if (!r.locked) r.rate = 0;
  if (statusRead && st.lockShown != static_cast<uint32_t>(r.locked)) {
    st.lockShown = r.locked;
    st.value[kRxpLockChange][0] = 1;
  }
  return r;
}

void receivedChannelStatus(Codec& codec, const Reception& r, uint8_t* status) {
  CardState& st = *codec.card.state();
  std::memset(status, 0, 24);
  if (!r.locked) return;
  if ((st.value[kTxcSpdif][0] & 1) != 0) {
    std::memcpy(status, st.iec958[iecSlot(kTxcChannel)], 24);
    const uint8_t bits = r.rate == 48000   ? 0x80
                         : r.rate == 44100 ? 0x40
                         : r.rate == 32000 ? 0xC0
                                           : 0;
    status[0] = static_cast<uint8_t>((status[0] & 0x3F) | bits | 0x01);
    return;
  }
  status[3] = r.rate == 48000   ? 0x02
              : r.rate == 44100 ? 0x00
              : r.rate == 32000 ? 0x03
              : r.rate == 88200 ? 0x08
                                : 0x0A;
}

int elemCount(snd_ctl_ext_t*) { return kElementCount; }

int elemList(snd_ctl_ext_t*, unsigned int offset, snd_ctl_elem_id_t* id) {
  if (offset >= kElementCount) return -EINVAL;
  snd_ctl_elem_id_set_interface(id, kElements[offset].iface);
  snd_ctl_elem_id_set_name(id, kElements[offset].name);
  return 0;
}

snd_ctl_ext_key_t findElem(snd_ctl_ext_t*, const snd_ctl_elem_id_t* id) {
  const unsigned numid = snd_ctl_elem_id_get_numid(id);
  if (numid > 0 && numid <= kElementCount) return numid - 1;
  const char* name = snd_ctl_elem_id_get_name(id);
  for (unsigned i = 0; i < kElementCount; ++i)
    if (std::strcmp(name, kElements[i].name) == 0 && snd_ctl_elem_id_get_index(id) == 0) return i;
  return SND_CTL_EXT_KEY_NOT_FOUND;
}

int getAttribute(snd_ctl_ext_t*, snd_ctl_ext_key_t key, int* type, unsigned int* acc,
                 unsigned int* count) {
  if (key >= kElementCount) return -EINVAL;
  const Element& e = kElements[key];
  *type = e.kind == Kind::toggle   ? SND_CTL_ELEM_TYPE_BOOLEAN
          : e.kind == Kind::iec958 ? SND_CTL_ELEM_TYPE_IEC958
                                   : SND_CTL_ELEM_TYPE_INTEGER;
  *acc = e.writable ? SND_CTL_EXT_ACCESS_READWRITE : SND_CTL_EXT_ACCESS_READ;
  if (key >= kRxpStatus) *acc |= SND_CTL_EXT_ACCESS_VOLATILE;
  if (e.kind == Kind::volume) *acc |= SND_CTL_EXT_ACCESS_TLV_READ | SND_CTL_EXT_ACCESS_TLV_CALLBACK;
  *count = e.channels;
  return 0;
}

int getIntegerInfo(snd_ctl_ext_t*, snd_ctl_ext_key_t key, long* imin, long* imax, long* istep) {
  if (key >= kElementCount) return -EINVAL;
  *imin = 0;
  *imax = kElements[key].max;
  *istep = 1;
  return 0;
}

int readInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
  if (key >= kElementCount) return -EINVAL;
  Codec& codec = codecOf(ext);
  CardState& st = *codec.card.state();
  if (key == kRxpStatus) {
    const Switches s = codec.card.switches();
    if (s.aesReadFail) return -EIO;
    codec.card.lock();
    const Reception r = receiver(codec, s, true);
    codec.card.unlock();
    *value = (r.locked ? 1 : 0) | rxRateCode(r.locked ? r.rate : 0);
    return 0;
  }
  for (unsigned c = 0; c < kElements[key].channels; ++c) value[c] = st.value[key][c];
  return 0;
}

int writeInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
  if (key >= kElementCount || !kElements[key].writable) return -EPERM;
  Codec& codec = codecOf(ext);
  CardState& st = *codec.card.state();
  int changed = 0;
  codec.card.lock();
  for (unsigned c = 0; c < kElements[key].channels; ++c) {
    if (value[c] < 0 || value[c] > kElements[key].max) {
      codec.card.unlock();
      return -EINVAL;
    }
    if (st.value[key][c] != value[c]) changed = 1;
    st.value[key][c] = static_cast<int32_t>(value[c]);
  }
  if (key == kTxcSpdif) st.txChangedNs = monotonicNs();
  codec.card.unlock();
  return changed;
}

int readIec958(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, snd_aes_iec958_t* iec958) {
  if (key >= kElementCount || kElements[key].kind != Kind::iec958) return -EINVAL;
  Codec& codec = codecOf(ext);
  std::memset(iec958, 0, sizeof *iec958);
  codec.card.lock();
  if (key == kRxcChannel) {
    const Reception r = receiver(codec, codec.card.switches(), false);
    receivedChannelStatus(codec, r, iec958->status);
  } else {
    std::memcpy(iec958->status, codec.card.state()->iec958[iecSlot(key)], 24);
  }
  codec.card.unlock();
  return 0;
}

int writeIec958(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, snd_aes_iec958_t* iec958) {
  if (key >= kElementCount || kElements[key].kind != Kind::iec958 || !kElements[key].writable)
    return -EPERM;
  Codec& codec = codecOf(ext);
  CardState& st = *codec.card.state();
  codec.card.lock();
  uint8_t* slot = st.iec958[iecSlot(key)];
  const int changed = std::memcmp(slot, iec958->status, 24) != 0 ? 1 : 0;
  std::memcpy(slot, iec958->status, 24);
  if (key == kTxcChannel) st.txChangedNs = monotonicNs();
  codec.card.unlock();
  return changed;
}

int readTlv(snd_ctl_ext_t*, snd_ctl_ext_key_t key, int opFlag, unsigned int, unsigned int* tlv,
            unsigned int tlvSize) {
  if (key >= kElementCount || kElements[key].kind != Kind::volume || opFlag != 0) return -ENXIO;
  if (tlvSize < 4 * sizeof(unsigned int)) return -ENOMEM;
  tlv[0] = SND_CTL_TLVT_DB_SCALE;
  tlv[1] = 2 * sizeof(unsigned int);
  tlv[2] = static_cast<unsigned int>(kElements[key].dbMin);
  tlv[3] = static_cast<unsigned int>(kElements[key].dbStep);
  return 0;
}

int readEvent(snd_ctl_ext_t*, snd_ctl_elem_id_t*, unsigned int*) { return -EAGAIN; }

void closeCodec(snd_ctl_ext_t* ext) {
  Codec* codec = &codecOf(ext);
  if (codec->events >= 0) close(codec->events);
  delete codec;
}

const snd_ctl_ext_callback_t kCallbacks = [] {
  snd_ctl_ext_callback_t c{};
  c.close = closeCodec;
  c.elem_count = elemCount;
  c.elem_list = elemList;
  c.find_elem = findElem;
  c.get_attribute = getAttribute;
  c.get_integer_info = getIntegerInfo;
  c.read_integer = readInteger;
  c.read_iec958 = readIec958;
  c.write_integer = writeInteger;
  c.write_iec958 = writeIec958;
  c.read_event = readEvent;
  return c;
}();

}  // namespace
}  // namespace alsacard

extern "C" SND_CTL_PLUGIN_DEFINE_FUNC(qncodec) {
  using namespace alsacard;
  (void)root;
  int err = configFields(conf, "qncodec", nullptr);
  if (err < 0) return err;
  auto* codec = new (std::nothrow) Codec;
  if (codec == nullptr) return -ENOMEM;
  err = codec->card.open();
  if (err == 0) {
    codec->events = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (codec->events < 0) err = -errno;
  }
  if (err < 0) {
    delete codec;
    return err;
  }
  snd_ctl_ext_t& ext = codec->ext;
  ext.version = SND_CTL_EXT_VERSION;
  ext.card_idx = 0;
  std::strncpy(ext.id, "QNStand", sizeof ext.id - 1);
  std::strncpy(ext.driver, "qncodec", sizeof ext.driver - 1);
  std::strncpy(ext.name, "Codec stand-in", sizeof ext.name - 1);
  std::strncpy(ext.longname, "Unit codec and AES/EBU stand-in", sizeof ext.longname - 1);
  std::strncpy(ext.mixername, "Codec stand-in", sizeof ext.mixername - 1);
  ext.poll_fd = codec->events;
  ext.callback = &kCallbacks;
  ext.private_data = codec;
  ext.tlv.c = readTlv;
  err = snd_ctl_ext_create(&ext, name, mode);
  if (err < 0) {
    closeCodec(&ext);
    return err;
  }
  *handlep = ext.handle;
  return 0;
}

extern "C" {
SND_CTL_PLUGIN_SYMBOL(qncodec)
}
