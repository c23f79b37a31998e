// The WiFi pages. R7networkWifi (window 17) sets the network name (ESSID), the
// encryption method and the masked key, opens the network list and restarts the WiFi
// interface when it is the streaming interface. R7networkSSID (window 30) lists the
// networks of the last scan (message 51), each with its signal gauge, its encryption
// and its name; a committed choice fills the WiFi page's name and method.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/framework/R7win.h"
#include "widgets/WICcMultiText1.h"

class WICcButton2;
class WICcMultiText1svU;
class WICcScollIndic2;
class WICcTextbox2sv;

// The list of networks: an item's flags are (signal level << 8) | encryption code, the
// level taken as a signed 16-bit number.
class SSIDlist : public WICcMultiText1 {
 public:
  static constexpr int32_t kGaugeWidth = 28;
  static constexpr int32_t kBarTrack = 24;
  static constexpr int32_t kEncryptionColumn = 30;
  static constexpr int32_t kNameColumn = 60;

  // The gauge, the encryption text and the name cut to the line.
  void drawItem(GRCdisplay& display, const GRCpoint& linePosition, const GRCpoint& lineSize,
                const Rec& item, int flags) override;

  // The text of an encryption code; "" for a code without one (any code a scan list
  // carries is shown safely).
  static const char* encryptionText(int32_t code);
  // The flags of a scan result's item.
  static int32_t itemFlags(const WifiScanResult& result);
  // The black bar's width for a level: 0..24, levels outside 0..255 clamped.
  static int32_t barWidth(int32_t level);
};

class R7networkSSID : public R7win {
 public:
  explicit R7networkSSID(R7sysifc* sysifc);

  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // Replaces the list with the networks of a scan, in the order given.
  void setNetworks(const QNTvector<WifiScanResult>& results);

  SSIDlist* list = nullptr;
  WICcScollIndic2* indicator = nullptr;
};

class R7networkWifi : public R7win, public WICintvalAgent {
 public:
  static constexpr int32_t kLabelWidth = 128;
  // The lines of the encryption selector.
  enum Method : int32_t {
    kNone = 0,
    kWepString = 1,
    kWepHex = 2,
    kWpaString = 3,
    kWpaHex = 4,
  };

  R7networkWifi(R7sysifc* sysifc, R7networkSSID* browsePage);

  void onButton(WICcButtonBase* button, int event) override;
  // A committed choice in the network list.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;

  // The method a scan result's encryption code stands for.
  static int32_t methodOf(int32_t encryptionCode);

  WICcButton2* browseButton = nullptr;
  WICcMultiText1svU* encryption = nullptr;
  WICcTextbox2sv* essid = nullptr;
  WICcTextbox2sv* key = nullptr;
  WICcButton2* activateButton = nullptr;
  R7networkSSID* browse;
};
