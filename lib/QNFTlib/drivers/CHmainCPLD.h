// The holder of the main board's CPLD: finds it at one of its two port bases, keeps
// the matching interface variant and the front-panel link. Not thread-safe: one thread
// of a process drives the CPLD.
//
// Before probe, and when no known CPLD answers, the interface and the link are the
// fake ones, so that every call is harmless.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/drivers/CHCPLDinterface_r7.h"
#include "QNFTlib/drivers/CHfplinkR7.h"

class CHmainCPLD {
 public:
  static constexpr uint16_t kPrimaryBase = 0xD000;
  static constexpr uint16_t kSecondaryBase = 0x0A00;

  CHmainCPLD();
  ~CHmainCPLD();
  CHmainCPLD(const CHmainCPLD&) = delete;
  CHmainCPLD& operator=(const CHmainCPLD&) = delete;

  // 0, or kCpldNoIoAccess with nothing changed. An unknown CPLD is not an error.
  [[nodiscard]] int probe();
  // Replaces the link by a new one from the interface and returns it.
  CHfplinkR7* createFplink();
  static bool enableIoAccess();
  // Deletes the link and the CPLD interface; a later probe makes new ones.
  void releaseHardware();

  CHfplinkR7* link() const { return link_; }
  CHCPLDinterface_r7* cpld() const { return cpld_.get(); }

  uint16_t port = 0;
  uint8_t type = 0;
  uint8_t version = 0;

 private:
  static std::unique_ptr<CHCPLDinterface_r7> variantFor(uint8_t type, uint8_t version,
                                                        uint16_t port);
  bool probeAt(uint16_t base);
  void adoptLink(CHfplinkR7* link);

  std::unique_ptr<CHCPLDinterface_r7> cpld_;
  // The link when it is an object of its own; empty when the link is the CPLD object.
  std::unique_ptr<CHfplinkR7> ownLink_;
  CHfplinkR7* link_ = nullptr;
};
