/*
 * Turns short text files of the kernel into integers. The temperature calls all end in
 * cpuTemperatureCF, which gets thousandths of a degree from readMilliCelsius and scales them;
 * uptimeMs parses a file of its own. Nothing is kept between calls, so each one opens its file
 * anew.
 */
#include "QNFTlib/files/QNTlinuxInfo.h"

#include <cstdio>
#include <cstdlib>

#include "QNFTlib/files/QNTfileCloser.h"
#include "platform/board/Board.h"

namespace {

FILE* openText(const char* path) { return std::fopen(platform::unitPath(path).c_str(), "rte"); }

// Skips spaces and tabs, then one word; stops at the end of the file.
void skipLabel(FILE* f) {
  int c = std::fgetc(f);
  while (c == ' ' || c == '\t') c = std::fgetc(f);
  while (c != EOF && c != ' ' && c != '\t') c = std::fgetc(f);
}

int readNumber(FILE* f) {
  int value = 0;
  return std::fscanf(f, "%d", &value) == 1 ? value : 0;
}

}  // namespace

int QNTlinuxInfo::readMilliCelsius(const char* sysfsPath, const char* acpiPath, int* milli) {
  QNTfileCloser sysfs(openText(sysfsPath));
  // Once this file opens it settles the result: without a number in it the reading is 0, and the
  // ACPI file is not tried.
  if (sysfs.get() != nullptr) {
    *milli = readNumber(sysfs.get());
    return 0;
  }
  QNTfileCloser acpi(openText(acpiPath));
  if (acpi.get() == nullptr) return -1;
  // For "temperature: 45 C" this passes the label, and the number 45 becomes 45000.
  skipLabel(acpi.get());
  *milli = readNumber(acpi.get()) * 1000;
  return 0;
}

int QNTlinuxInfo::cpuTemperatureCF(int* celsius, int* fahrenheit, int divisor) const {
  int milli = 0;
  if (divisor == 0 || readMilliCelsius(kSysfsTemperature, kAcpiTemperature, &milli) != 0) return -1;
  if (celsius != nullptr) *celsius = milli / divisor;
  // With 45000 and divisor 1000: 810000 + 320000 = 1130000, then 113000, then 113. The product is
  // formed in 64 bits because 18 times a large int would overflow.
  if (fahrenheit != nullptr)
    *fahrenheit = static_cast<int>((int64_t{milli} * 18 + 320000) / 10 / divisor);
  return 0;
}

int QNTlinuxInfo::cpuTemperature(int* out, int divisor) const {
  return cpuTemperatureCF(out, nullptr, divisor);
}

int QNTlinuxInfo::cpuTemperatureF(int* fahrenheit, int divisor) const {
  return cpuTemperatureCF(nullptr, fahrenheit, divisor);
}

int64_t QNTlinuxInfo::uptimeMs(const char* path) {
  QNTfileCloser file(openText(path));
  if (file.get() == nullptr) return -1;
  char line[50];
  if (std::fgets(line, sizeof line, file.get()) == nullptr) return -2;
  char* end = nullptr;
  const double seconds = std::strtod(line, &end);
  if (end == line || seconds == 0.0) return -3;
  return static_cast<int64_t>(seconds * 1000.0);
}
