// Result codes of the board drivers: the bit-banged I2C bus (band -8644 to -8649) and
// the main CPLD (-49996 to -49999). Not for the front-panel device's own codes beyond
// the controller probe.
#pragma once

inline constexpr int kI2cSdaCannotGoLow = -8644;  // bus check: SDA cannot be pulled low
inline constexpr int kI2cSdaHeldLow = -8645;      // bus check: SDA is held low
inline constexpr int kI2cDataNak = -8646;         // a data byte of a write was not acknowledged
inline constexpr int kI2cReadAddrNak = -8647;     // the address byte of a read was not acknowledged
inline constexpr int kI2cWriteAddrNak = -8648;  // the address byte of a write was not acknowledged
inline constexpr int kI2cBadArgs = -8649;       // null buffer, address above 127, count below 1

inline constexpr int kCpldNoIoAccess = -49999;    // the process cannot get I/O port access
inline constexpr int kCpldBusyTimeout = -49998;   // a busy bit of the CPLD did not clear in time
inline constexpr int kCpldNoController = -49997;  // no display controller answers
inline constexpr int kCpldI2cBadArgs = -49996;    // bad arguments to the CPLD's I2C master

// A link without a bus for raw I2C writes.
inline constexpr int kFplinkNoI2c = -1;
