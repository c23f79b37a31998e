// The simulated front panel's state in the shared area of the register file (so every
// process of the unit and the tests see the same panel): the CPLDs at both port bases,
// the panel's identification bytes, injected faults, the input word of keys and
// encoders, the output register, the watchdog register, the panel control byte, the
// display switches and the 256 x 64 image of grey levels. Tests configure the board
// and look at the results here.
//
// Layout (little-endian, from the start of the shared area; the front panel owns the
// first kAreaBytes): 0 u32 magic "FPNL"; 4 u32 session; 8 u8 type and 9 u8 version at
// 0xD000; 10 u8 type and 11 u8 version at 0x0A00; 12 u8 controllerId; 13 u8 panelId;
// 14 u8 faults; 16 u32 inputs; 20 u8 outputs; 21 u8 watchdog; 22 u8 control byte;
// 23 u8 display flags (bit 0 on, bit 1 all pixels lit); 24 u8 brightness;
// 25 u8 parallel-port output register; 26 u8 parallel-port input lines; 27 u8 loopback
// plug (1 = plugged); 28 u8 loopback stuck mask; 29 u8 loopback stuck levels;
// 32 u32 watchdog writes; 36 u32 display data bytes received; 256 the image, one byte per pixel,
// row by row.
//
// Not a device: SimFrontPanel answers the ports and changes this state.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct SimPanelConfig {
  // 0xFF/0xFF reads like an empty port base.
  uint8_t typeAtD000 = 2;
  uint8_t versionAtD000 = 1;
  uint8_t typeAt0A00 = 0xFF;
  uint8_t versionAt0A00 = 0xFF;
  uint8_t controllerId = 0x3D;
  uint8_t panelId = 0x01;
  uint8_t faults = 0;
};

class SimPanel {
 public:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 64;
  static constexpr size_t kAreaBytes = 256 + kWidth * kHeight;
  static constexpr uint32_t kNothingPressed = 0x0000FFFF;

  // Faults a test can inject.
  static constexpr uint8_t kLinkBusyStuck = 0x01;    // link status bit 7 never clears
  static constexpr uint8_t kMasterBusyStuck = 0x02;  // I2C master bits 7 and 5 never clear
  static constexpr uint8_t kSdaHeldLow = 0x04;       // something holds SDA low
  static constexpr uint8_t kSdaStuckHigh = 0x08;     // SDA cannot be pulled low
  static constexpr uint8_t kPanelAbsent = 0x10;      // nothing answers at the panel's address
  static constexpr uint8_t kNoPortAccess = 0x20;     // the process is refused port access
  // While this file exists under the unit root, every process of the unit is refused
  // port access too, whatever the panel's faults (set before a program starts).
  static constexpr const char* kNoPortAccessPath = "/var/lib/simboard/no-port-access";

  // Replaces the configuration and starts a fresh panel (image dark, display off).
  static void configure(const SimPanelConfig& config);
  static SimPanelConfig config();

  static void setInputs(uint32_t word);
  static uint32_t inputs();
  static uint8_t outputs();
  static void setOutputs(uint8_t value);
  static uint8_t watchdog();
  static uint32_t watchdogWrites();
  static void writeWatchdog(uint8_t value);
  // The data bytes that reached the display controller since the last configure, from
  // every process of the unit (pixels, not commands).
  static uint32_t dataBytes();
  static void countDataByte();
  static uint8_t controlByte();
  static void setControlByte(uint8_t value);

  // The parallel port at CPLD base + 2 (outputs, read back) and + 3 (inputs). With the
  // loopback plug the inputs follow the outputs, except the stuck bits, which read
  // their stuck levels.
  static void setParallelInputs(uint8_t lines);
  static uint8_t parallelInputs();
  static uint8_t parallelOutputs();
  static void setParallelOutputs(uint8_t value);
  static void plugLoopback(bool plugged, uint8_t stuckMask = 0, uint8_t stuckLevels = 0);

  static int pixel(int x, int y);
  static void setPixel(int x, int y, int level);
  static bool displayOn();
  static bool allPixelsOn();
  static void setDisplay(bool on, bool allOn);
  static int brightness();
  static void setBrightness(int value);

  // What the panel shows as an 8-bit grey PNG (level x 17; black while off, white
  // while all pixels are lit), each pixel scale x scale (1 to 16). 0, or -1 when the
  // file cannot be written or the scale is out of range.
  static int writePng(const std::string& realPath, int scale = 1);
  // The same picture of a 256 x 64 frame of 32-bit pixels whose low 4 bits are the
  // grey level (the front panel's frame buffer).
  static int writeFramePng(const std::string& realPath, const uint32_t* frame, int scale = 1);

  // Changes with every configure or fresh board file, so that device models drop what
  // they remember of an older board.
  static uint32_t session();
};

}  // namespace platform
