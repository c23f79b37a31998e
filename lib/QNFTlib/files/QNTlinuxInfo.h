// Readers of the kernel's information files: the processor temperature and the time
// since boot. Not for process information (QNTlxProcPIDinfo walks /proc for that).
#pragma once

#include <cstdint>

class QNTlinuxInfo {
 public:
  static constexpr const char* kSysfsTemperature = "/sys/class/thermal/thermal_zone0/temp";
  static constexpr const char* kAcpiTemperature = "/proc/acpi/thermal_zone/THRM/temperature";
  static constexpr const char* kUptime = "/proc/uptime";

  // 0, or -1 when no temperature file opens (or divisor is 0); *out receives thousandths
  // of a degree Celsius divided by divisor.
  int cpuTemperature(int* out, int divisor) const;
  // As cpuTemperature, with degrees Fahrenheit too; null pointers are skipped.
  int cpuTemperatureCF(int* celsius, int* fahrenheit, int divisor) const;
  int cpuTemperatureF(int* fahrenheit, int divisor) const;

  // The temperature in thousandths of a degree from the sysfs file, else from the ACPI
  // file ("<label> <degrees> C"): 0, or -1 when neither opens.
  static int readMilliCelsius(const char* sysfsPath, const char* acpiPath, int* milli);

  // Milliseconds since boot; -1 the file cannot be opened, -2 no line, -3 the value is 0
  // or not a number.
  static int64_t uptimeMs(const char* path = kUptime);
};
