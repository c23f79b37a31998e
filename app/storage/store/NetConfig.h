// The network settings of the unit: the IP settings of the wired interfaces (slot 0
// eth0, slot 1 usb0) and the WLAN settings (slot 4 wlan0), and the files made from
// them: the live /etc/network/interfaces and /etc/wpa_supplicant.conf, and their flash
// copies in the configuration folder, from which the IP settings are read back at
// start. Not the interfaces themselves: the system's network configuration reads the
// files. Not thread-safe; writers log nothing, their callers do.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "StoreClock.h"

class NetConfig {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kEth0 = 0;
  static constexpr int kUsb0 = 1;
  static constexpr int kWlan0 = 4;
  static constexpr uint32_t kRawKeyProtocol = 4;
  static constexpr const char* kLiveInterfaces = "/etc/network/interfaces";
  static constexpr const char* kLiveWpa = "/etc/wpa_supplicant.conf";

  // Results of the writers and the reader.
  static constexpr int kOk = 0;
  static constexpr int kCannotCreate = -1;
  static constexpr int kCannotRename = -2;  // writeInterfaces
  static constexpr int kCannotWrite = -3;   // data or sync failed
  static constexpr int kCannotOpen = -1;    // readInterfaces
  static constexpr int kIncompleteStatic = -2;
  // parseQuotedIndexed / parseQuotedAddress.
  static constexpr int kNoPrefix = -1;
  static constexpr int kBadSlot = -2;
  static constexpr int kNoQuotes = -3;
  static constexpr int kBadAddress = -5;

  // folder: the configuration folder, ending in a slash (unit path).
  NetConfig(std::string folder, StoreClock clock);

  void setDefaults();

  void setAddress(int slot, uint32_t value);
  void setNetmask(int slot, uint32_t value);
  void setGateway(int slot, uint32_t value);
  void setDhcp(int slot, bool on);
  void setWlanProtocol(int slot, uint32_t value);
  void setEssid(int slot, std::string_view text);
  void setKey(int slot, std::string_view text);
  void setDhcpName(int slot, std::string_view text);

  uint32_t address(int slot) const { return valid(slot) ? slots_[slot].address : 0; }
  uint32_t netmask(int slot) const { return valid(slot) ? slots_[slot].netmask : 0; }
  uint32_t gateway(int slot) const { return valid(slot) ? slots_[slot].gateway : 0; }
  uint8_t dhcp(int slot) const { return valid(slot) ? slots_[slot].dhcp : 0; }
  uint32_t wlanProtocol(int slot) const { return valid(slot) ? slots_[slot].protocol : 0; }
  const std::string& name(int slot) const { return valid(slot) ? slots_[slot].name : empty_; }
  const std::string& dhcpName(int slot) const {
    return valid(slot) ? slots_[slot].dhcpName : empty_;
  }
  const std::string& essid(int slot) const { return valid(slot) ? slots_[slot].essid : empty_; }

  const std::string& flashInterfacesPath() const { return flashInterfaces_; }
  const std::string& flashWpaPath() const { return flashWpa_; }
  static const char* liveInterfacesPath() { return kLiveInterfaces; }

  // Targets are unit paths.
  [[nodiscard]] int writeInterfaces(const std::string& target);
  // The file carries the last WLAN protocol and key that could go into it safely: a
  // key refused (see takeKeyRefusal) keeps only itself out, later ESSID changes are
  // written all the same.
  [[nodiscard]] int writeWpaSupplicant(const std::string& target);
  [[nodiscard]] int writeLive(bool force);
  [[nodiscard]] int writeFlash(bool force);
  [[nodiscard]] int readInterfaces();
  // The stanza reader on the text of an interfaces file (what readInterfaces reads).
  int parseInterfaces(std::string_view text);

  static int parseQuotedIndexed(std::string_view line, std::string_view prefix, std::string& out);
  static int parseQuotedAddress(std::string_view line, std::string_view prefix, uint32_t& out);

  // The text of the two files as they would be written now.
  std::string interfacesText() const;
  // False when the current WLAN key cannot be written safely: the text then carries
  // the previous one.
  bool wpaText(std::string& text) const;

  int64_t changeStamp() const { return changeStamp_; }
  bool liveChanged() const { return changed_; }
  // True once after the key or the protocol changed to a key unfit for the file.
  bool takeKeyRefusal();

 private:
  struct Slot {
    std::string name;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint8_t dhcp = 1;
    std::string dhcpName;
    uint32_t gateway = 0;
    uint32_t protocol = 0;
    std::string essid;
    std::string mode;
    std::string key;
  };

  static bool valid(int slot) { return slot >= 0 && slot < kSlots; }
  void markChanged();
  template <class T>
  void setField(int slot, T Slot::*field, const T& value);
  [[nodiscard]] int writeBoth(const std::string& interfaces, const std::string& wpa);
  // Takes the WLAN protocol and key of slot 4 as the file's, or refuses them.
  void acceptKey();

  std::array<Slot, kSlots> slots_;
  int64_t changeStamp_ = 0;
  bool changed_ = false;
  bool refusalNotice_ = false;
  // The protocol and key the wpa_supplicant files carry: the last fit ones.
  uint32_t fileProtocol_ = 0;
  std::string fileKey_;
  std::string empty_;
  std::string flashInterfaces_;
  std::string flashWpa_;
  StoreClock clock_;
};
