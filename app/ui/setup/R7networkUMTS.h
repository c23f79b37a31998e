// The UMTS/EVDO page (window 18): the mobile stick's country preset, radio protocol,
// dial number, masked PIN, account name, masked account password and provider URL,
// each bound to its variable, and "Activate Settings!", which restarts the interface
// when it is the streaming interface.
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"

class WICcButton2;

class R7networkUMTS : public R7win {
 public:
  static constexpr int32_t kLabelWidth = 128;
  // The country presets, item i value i; the setup wizard offers the same list.
  static constexpr const char* kCountries =
      ":Germany:South Africa:USA:Provider 'Orange':Use 'Dial Number'";

  explicit R7networkUMTS(R7sysifc* sysifc);

  void onButton(WICcButtonBase* button, int event) override;

  WICcButton2* activateButton = nullptr;
};
