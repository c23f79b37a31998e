// The ids of the windows of the front panel, by which a window names the window that
// its keys bring up (its default, its parent).
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"

// The ids of the windows (none for the volume overlay and the screen saver; 24 unused).
namespace R7windowId {
inline constexpr int32_t kDesktop = 1;
inline constexpr int32_t kStatus = 2;
inline constexpr int32_t kSetupMenu = 3;
inline constexpr int32_t kPhonebook = R7winId::kPhonebook;
inline constexpr int32_t kDisconnect = R7winId::kDisconnect;
inline constexpr int32_t kMainMenu = R7winId::kMainMenu;
inline constexpr int32_t kNetwork = 7;
inline constexpr int32_t kHistory = 8;
inline constexpr int32_t kLan = 9;
inline constexpr int32_t kWan = 10;
inline constexpr int32_t kTavixServer = 11;
inline constexpr int32_t kAudio = 12;
inline constexpr int32_t kParport = 13;
inline constexpr int32_t kSystem = R7winId::kSystemSetup;
inline constexpr int32_t kPopup = R7winId::kPopup;
inline constexpr int32_t kCodec = 16;
inline constexpr int32_t kWifi = 17;
inline constexpr int32_t kUmts = 18;
inline constexpr int32_t kSip = 19;
inline constexpr int32_t kTlnet = 20;
inline constexpr int32_t kSoftware = 21;
inline constexpr int32_t kContacts = 22;
inline constexpr int32_t kEditBuddy = 23;
inline constexpr int32_t kBrowseGroups = 25;
inline constexpr int32_t kBrowseDevices = 26;
inline constexpr int32_t kTavixGroup = 27;
inline constexpr int32_t kAccept = 28;
inline constexpr int32_t kManualDial = R7winId::kManualDial;
inline constexpr int32_t kWifiList = 30;
inline constexpr int32_t kWizard = 31;
inline constexpr int32_t kNone = 0;
}  // namespace R7windowId
