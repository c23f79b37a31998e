#include <stdlib.h>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/AlsaCard.h"

namespace {

// Sets ORVANE_ALSA_CARD (or removes it for null) for one test.
class CardSetting {
 public:
  explicit CardSetting(const char* value) {
    const char* before = getenv(platform::kAlsaCardVariable);
    had_ = before != nullptr;
    if (had_) before_ = before;
    if (value != nullptr)
      setenv(platform::kAlsaCardVariable, value, 1);
    else
      unsetenv(platform::kAlsaCardVariable);
  }
  ~CardSetting() {
    if (had_)
      setenv(platform::kAlsaCardVariable, before_.c_str(), 1);
    else
      unsetenv(platform::kAlsaCardVariable);
  }

 private:
  bool had_ = false;
  std::string before_;
};

TEST(PlatformAlsaCard, TheUnitsNamesLeadToTheSettingsCardOnly) {
  struct Case {
    const char* setting;
    const char* name;
    const char* expected;
  } cases[] = {
      // The card, the PCM devices and the control device keep their ":card,device" part.
      {"qnstand", "default", "qnstand"},
      {"qnstand", "hw:0,0", "qnstand:0,0"},
      {"qnstand", "hw:0,1", "qnstand:0,1"},
      {"qnstand", "hw:0", "qnstand:0"},
      {"qnstand", "plughw:1,3", "qnstand:1,3"},
      // A setting with its own arguments names the card; a device text keeps the unit's.
      {"stand:2", "default", "stand:2"},
      {"stand:2", "hw:0,1", "stand:0,1"},
      // Without the setting, or with an empty one, nothing.
      {nullptr, "default", ""},
      {nullptr, "hw:0,0", ""},
      {nullptr, "hw:0", ""},
      {"", "hw:0,1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(none)") + " " + c.name);
    CardSetting setting(c.setting);
    EXPECT_EQ(c.expected, platform::alsaCard(c.name));
  }
}

}  // namespace
