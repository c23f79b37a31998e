// A font library over a table of fonts compiled into the program: {name, font data}
// entries ending with one without data. Names are compared exactly. Owns neither the
// table nor the fonts.
#pragma once

#include <cstdint>

#include "graphics/GRCfontlib.h"

class GRCfontlibM : public GRCfontlibBase {
 public:
  struct Entry {
    const char* name;
    const uint8_t* data;
  };

  GRCfontlibM() = default;
  void setTable(const Entry* table);
  const uint8_t* findByName(const char* name) const override;
  const uint8_t* findByIndex(int index, const char** name) const override;
  int count() const override { return count_; }

 private:
  const Entry* table_ = nullptr;
  int count_ = 0;
};
