/*
 * Holds the network settings by slot, turns them into the text of two system configuration files
 * and reads the wired part back from the saved interfaces file. A setter that really changes a
 * value marks it for both the live and the flash copies, and each writer clears only its own mark,
 * after success. The WLAN protocol and key must pass acceptKey first, so the wpa_supplicant text
 * is built from the last accepted pair rather than from the slot.
 */
#include "NetConfig.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "QNFTlib/files/QNTsyncedFile.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "platform/board/Board.h"

namespace {

constexpr const char* kBlanks = " \t";

// An input of nothing but blanks gives an empty view; otherwise the result points into the
// caller's text and lives no longer than it.
std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

std::string dottedQuad(uint32_t a) {
  char text[kQNTaddrTextSize];
  return QNTipv4ToText(a, text);
}

// Bytes from 0x80 up do not count as control characters, so UTF-8 names keep the quoted form.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool hasControl(std::string_view s) {
  for (char c : s) {
    if (isControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

bool isHexKey(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The ssid line's value: quoted when the text can stand between quotes, else the
// file format's hexadecimal form, so no value adds lines to the file.
std::string ssidValue(std::string_view essid) {
  if (!hasControl(essid)) return "\"" + std::string(essid) + "\"";
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : essid) {
    // The unsigned copy matters where char is signed: byte 0xe9 must give 14 and 9, hence "e9",
    // while a negative value would index outside kDigits.
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

// Whether the file holds exactly text (read no further than one byte past it).
bool holds(const std::string& real, const std::string& text) {
  std::ifstream in(real, std::ios::binary);
  if (!in) return false;
  // The spare byte exposes a longer file: for a text of 10 bytes, a file of 12 gives a count of 11
  // and one of 8 gives 8, and neither equals 10.
  std::string content(text.size() + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<size_t>(in.gcount()) == text.size() &&
         content.compare(0, text.size(), text) == 0;
}

// A file that already holds the text is left as it is: a change that no file shows
// (the WLAN DHCP name) costs no write.
int writeTextFile(const std::string& target, const std::string& text, int renameFailure) {
  const std::string real = platform::unitPath(target);
  if (holds(real, text)) return NetConfig::kOk;
  QNTsyncedFile file;
  if (file.create(real + ".tmp") != QNTsyncedFile::kOk) return NetConfig::kCannotCreate;
  file.write(text);
  // A failed rename gets the caller's own code: writeInterfaces passes kCannotRename,
  // writeWpaSupplicant passes kCannotCreate.
  switch (file.commit(real)) {
    case QNTsyncedFile::kOk: return NetConfig::kOk;
    case QNTsyncedFile::kCannotRename: return renameFailure;
    default: return NetConfig::kCannotWrite;
  }
}

}  // namespace

NetConfig::NetConfig(std::string folder, StoreClock clock)
    : flashInterfaces_(folder + "interfaces"),
      flashWpa_(folder + "wpa_supplicant.conf"),
      clock_(std::move(clock)) {
  setDefaults();
}

// Resets the slots and the accepted key pair together, so that wpaText finds the two in agreement;
// the change marks stay as they were.
void NetConfig::setDefaults() {
  for (Slot& s : slots_) s = Slot{};
  fileProtocol_ = 0;
  fileKey_.clear();
  refusalNotice_ = false;
  slots_[kEth0].name = "eth0";
  slots_[kUsb0].name = "usb0";
  slots_[kWlan0].name = "wlan0";
  slots_[kWlan0].dhcpName = "briselip-wifi";
  slots_[kWlan0].mode = "Managed";
}

void NetConfig::markChanged() {
  if (changeStamp_ == 0) {
    const int64_t now = clock_();
    // 0 stands for no unsaved change, so a clock reading of 0 is stored as 1. Later changes keep
    // the first stamp until writeFlash succeeds and resets it.
    changeStamp_ = now != 0 ? now : 1;
  }
  changed_ = true;
}

// An invalid slot and an unchanged value both return before markChanged, so setting the same value
// again asks for no write.
template <class T>
void NetConfig::setField(int slot, T Slot::*field, const T& value) {
  if (!valid(slot) || slots_[slot].*field == value) return;
  slots_[slot].*field = value;
  markChanged();
}

void NetConfig::setAddress(int slot, uint32_t value) { setField(slot, &Slot::address, value); }
void NetConfig::setNetmask(int slot, uint32_t value) { setField(slot, &Slot::netmask, value); }
void NetConfig::setGateway(int slot, uint32_t value) { setField(slot, &Slot::gateway, value); }
void NetConfig::setDhcp(int slot, bool on) {
  setField(slot, &Slot::dhcp, static_cast<uint8_t>(on ? 1 : 0));
}
void NetConfig::setDhcpName(int slot, std::string_view text) {
  setField(slot, &Slot::dhcpName, std::string(text));
}
void NetConfig::setEssid(int slot, std::string_view text) {
  setField(slot, &Slot::essid, std::string(text));
}

void NetConfig::setWlanProtocol(int slot, uint32_t value) {
  // Repeats setField's test so that acceptKey runs only on a real change. The value must be stored
  // first, since acceptKey reads it from the slot.
  if (!valid(slot) || slots_[slot].protocol == value) return;
  setField(slot, &Slot::protocol, value);
  if (slot == kWlan0) acceptKey();
}

void NetConfig::setKey(int slot, std::string_view text) {
  if (!valid(slot) || slots_[slot].key == text) return;
  setField(slot, &Slot::key, std::string(text));
  if (slot == kWlan0) acceptKey();
}

// Judges protocol and key as a pair, because either may arrive first. With a passphrase in the
// slot, a switch to protocol 4 is refused and the old pair stays; a 64-digit hexadecimal key that
// follows is accepted and withdraws the notice.
void NetConfig::acceptKey() {
  const Slot& w = slots_[kWlan0];
  const bool raw = w.protocol == kRawKeyProtocol;
  // A key that would change the file's structure or that the driver cannot take is
  // never written; that is a refusal of this key, not a failed write to retry.
  if (hasControl(w.key) || (raw && !isHexKey(w.key))) {
    refusalNotice_ = true;
    return;
  }
  refusalNotice_ = false;
  fileProtocol_ = w.protocol;
  fileKey_ = w.key;
}

bool NetConfig::takeKeyRefusal() { return std::exchange(refusalNotice_, false); }

std::string NetConfig::interfacesText() const {
  std::string t =
      "auto lo\niface lo inet loopback\n\n"
      "mapping hotplug\n  script grep\n  map usb0\n\n";
  for (int i : {kEth0, kUsb0}) {
    const Slot& s = slots_[i];
    t += "allow-hotplug " + s.name + "\n";
    t += "auto " + s.name + "\n";
    // parseInterfaces compares whole lines with this wording, so a change here needs the same
    // change in kOpeners.
    t += "iface " + s.name + " inet " + (s.dhcp ? "dhcp" : "static") + "\n";
    t += "  address " + dottedQuad(s.address) + "\n";
    t += "  netmask " + dottedQuad(s.netmask) + "\n";
    // A gateway of 0 means none and gets no line; the reader then keeps the 0 it starts from.
    if (s.gateway != 0) t += "  gateway " + dottedQuad(s.gateway) + "\n";
    // The empty line closes the stanza for parseInterfaces, which does not test a closing line as
    // an opener.
    t += "\n";
  }
  return t;
}

bool NetConfig::wpaText(std::string& t) const {
  const Slot& w = slots_[kWlan0];
  // Follows the accepted protocol, not the slot's, so the quoting below fits fileKey_ even while a
  // newer pair stands refused.
  const bool raw = fileProtocol_ == kRawKeyProtocol;
  t = "ctrl_interface=/var/run/wpa_supplicant\n"
      "ctrl_interface_group=0\n"
      "eapol_version=1\n"
      "ap_scan=1\n"
      "fast_reauth=1\n"
      "network={\n";
  t += "  ssid=" + ssidValue(w.essid) + "\n";
  t += "  proto=WPA RSN\n"
       "  key_mgmt=WPA-PSK\n"
       "  pairwise=CCMP TKIP\n"
       "  group=CCMP TKIP WEP104 WEP40\n";
  // wpa_supplicant takes an unquoted psk as the 64-digit key itself and a quoted one as a
  // passphrase from which it derives the key.
  t += raw ? "  psk=" + fileKey_ + "\n" : "  psk=\"" + fileKey_ + "\"\n";
  t += "}\n";
  return w.protocol == fileProtocol_ && w.key == fileKey_;
}

int NetConfig::writeInterfaces(const std::string& target) {
  return writeTextFile(target, interfacesText(), kCannotRename);
}

int NetConfig::writeWpaSupplicant(const std::string& target) {
  std::string text;
  (void)wpaText(text);  // a refused key is reported by takeKeyRefusal
  return writeTextFile(target, text, kCannotCreate);
}

int NetConfig::writeBoth(const std::string& interfaces, const std::string& wpa) {
  const int written = writeInterfaces(interfaces);
  // A failed first write ends the attempt. When only the second fails, the retry finds the
  // interfaces file up to date and does not write it again.
  if (written != kOk) return written;
  return writeWpaSupplicant(wpa);
}

int NetConfig::writeLive(bool force) {
  // Force overrides only this mark; writeTextFile still leaves an identical file alone.
  if (!force && !changed_) return kOk;
  const int result = writeBoth(kLiveInterfaces, kLiveWpa);
  // Only a successful write clears the mark, so a failed one is tried again.
  if (result == kOk) changed_ = false;
  return result;
}

int NetConfig::writeFlash(bool force) {
  // The stamp is separate from changed_, so a successful live write does not cancel a pending
  // flash write.
  if (!force && changeStamp_ == 0) return kOk;
  const int result = writeBoth(flashInterfaces_, flashWpa_);
  if (result == kOk) changeStamp_ = 0;
  return result;
}

int NetConfig::readInterfaces() {
  std::ifstream in(platform::unitPath(flashInterfaces_), std::ios::binary);
  if (!in) return kCannotOpen;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseInterfaces(text);
}

// Walks the lines with stanza as its state: null while looking for an opener, else the interface
// being read. Both wired slots are cleared first, so an interface without a stanza ends with zeros
// and DHCP off. Fields are set directly, not through setField, so reading marks no change.
int NetConfig::parseInterfaces(std::string_view text) {
  for (int i : {kEth0, kUsb0}) {
    Slot& s = slots_[i];
    s.address = s.netmask = s.gateway = 0;
    s.dhcp = 0;
  }
  slots_[kEth0].name = "eth0";
  slots_[kUsb0].name = "usb0";
  struct Opener {
    const char* line;
    int slot;
    bool dhcp;
  };
  static constexpr Opener kOpeners[] = {{"iface eth0 inet static", kEth0, false},
                                        {"iface usb0 inet static", kUsb0, false},
                                        {"iface eth0 inet dhcp", kEth0, true},
                                        {"iface usb0 inet dhcp", kUsb0, true}};
  bool seen[2] = {false, false};
  const Opener* stanza = nullptr;
  bool gotAddress = false, gotNetmask = false;

  auto endStanza = [&]() -> int {
    // Clearing stanza sends the loop back to looking for an opener. A static stanza needs both
    // address and netmask, its gateway is optional, and a DHCP stanza needs none of them.
    const Opener* s = std::exchange(stanza, nullptr);
    if (!s->dhcp && !(gotAddress && gotNetmask)) return kIncompleteStatic;
    slots_[s->slot].dhcp = s->dhcp ? 1 : 0;
    seen[s->slot] = true;
    return kOk;
  };

  size_t pos = 0;
  while (pos <= text.size() && !(seen[0] && seen[1])) {
    if (pos == text.size()) break;
    size_t end = text.find('\n', pos);
    // A last line without a newline runs to the end of the text; pos then becomes size + 1, which
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (stanza == nullptr) {
      for (const Opener& o : kOpeners) {
        if (line == o.line) {
          stanza = &o;
          gotAddress = gotNetmask = false;
        }
      }
      continue;
    }
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) {
      if (endStanza() != kOk) return kIncompleteStatic;
      continue;
    }
    std::string_view body = trimmed(line);
    // In a DHCP stanza a commented-out setting counts too: a line that starts with "# address"
    // still fills the slot's address.
    if (stanza->dhcp && !body.empty() && body[0] == '#') body = trimmed(body.substr(1));
    uint32_t* target = nullptr;
    bool* got = nullptr;
    Slot& slot = slots_[stanza->slot];
    if (body.starts_with("address")) {
      target = &slot.address;
      got = &gotAddress;
    } else if (body.starts_with("netmask")) {
      target = &slot.netmask;
      got = &gotNetmask;
    } else if (body.starts_with("gateway")) {
      target = &slot.gateway;
    }
    if (target == nullptr) continue;
    const size_t gap = body.find_first_of(kBlanks);
    if (gap == std::string_view::npos) continue;
    std::string_view rest = trimmed(body.substr(gap));
    // Only the first word after the keyword is the value. A word that does not parse leaves the
    // field and its flag alone, so a static stanza stays incomplete unless another line supplies
    // the value.
    const std::string word(rest.substr(0, rest.find_first_of(kBlanks)));
    uint32_t value = 0;
    if (QNTparseDottedQuad(word.c_str(), &value) == 1) {
      *target = value;
      if (got != nullptr) *got = true;
    }
  }
  // Text that ends inside a stanza has no closing line, so the stanza is closed and checked here.
  if (stanza != nullptr && endStanza() != kOk) return kIncompleteStatic;
  return kOk;
}

// Returns the slot, 0 to 4, or a negative code, and writes out only on success. With the prefix
// key, the line key4 "abc" gives 4 and abc, while key5 "abc" gives kBadSlot.
int NetConfig::parseQuotedIndexed(std::string_view line, std::string_view prefix,
                                  std::string& out) {
  if (!line.starts_with(prefix)) return kNoPrefix;
  if (line.size() <= prefix.size()) return kBadSlot;
  const char digit = line[prefix.size()];
  if (digit < '0' || digit >= '0' + kSlots) return kBadSlot;
  const size_t open = line.find('"');
  if (open == std::string_view::npos) return kNoQuotes;
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return kNoQuotes;
  out.assign(line.substr(open + 1, close - open - 1));
  return digit - '0';
}

// An empty quoted text clears the address to 0. The negative codes of parseQuotedIndexed pass
// through unchanged, and on failure out keeps its value.
int NetConfig::parseQuotedAddress(std::string_view line, std::string_view prefix, uint32_t& out) {
  std::string text;
  const int slot = parseQuotedIndexed(line, prefix, text);
  if (slot < 0) return slot;
  if (text.empty()) {
    out = 0;
    return slot;
  }
  uint32_t value = 0;
  if (QNTparseDottedQuad(text.c_str(), &value) != 1) return kBadAddress;
  out = value;
  return slot;
}
