// What a window asks of the other windows: the few states it reads from them and the
// changes it hands them. The desktop, which holds every window, implements it and gives
// it to the model (R7sysifc::peers); a window never reaches another window's members.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class Buddy;

class R7windowPeers {
 public:
  virtual ~R7windowPeers() = default;

  // The status window.
  virtual void setStatusSource(uint32_t source) = 0;
  virtual void setStatusStreamingIfc(int32_t index) = 0;
  // Neither a directory server nor a SIP registrar is set.
  virtual bool noServerConfigured() const = 0;

  // The main menu's device name, shown at once.
  virtual void setMenuDeviceName(const QNTastrc& name) = 0;
  // The streaming interface chosen on the setup menu, 0 without the menu.
  virtual int32_t streamingInterface() const = 0;

  // The system page: the global redial mode (-1 without the page), the default status
  // page (0: none) and the time zone in minutes.
  virtual int32_t globalRedialMode() const = 0;
  virtual int32_t defaultStatusPage() const = 0;
  virtual int32_t timeZoneMinutes() const = 0;

  // The audio page: whether its input is the TL network; its transmit mode.
  virtual bool tlInputSelected() const = 0;
  virtual void setAudioTransmitMode(int mode) = 0;
  // The TL network page: whether no receive stream is chosen.
  virtual bool noTlReceiveStream() const = 0;

  // The codec page: mode, bit rates and buffers as chosen; its channel count.
  virtual std::array<int32_t, 5> codecValues() const = 0;
  virtual void setCodecChannels(int32_t count) = 0;

  // The phonebook's windows: the buddy editor on an entry, on a new entry or loaded
  // without showing; the contacts list and the phonebook grid built again.
  virtual void editEntry(const Buddy& buddy) = 0;
  virtual void startNewEntry() = 0;
  virtual void loadEntry(const Buddy& buddy) = 0;
  virtual void refillContacts() = 0;
  virtual void rebuildPhonebook() = 0;
  // The device browser on a group.
  virtual void browseGroup(const QNTastrc& group) = 0;
  // The directory-server page's group password when group is its group, else empty.
  virtual QNTastr serverGroupPassword(const QNTastrc& group) const = 0;
};
