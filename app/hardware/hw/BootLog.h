// The kernel's boot messages: kept once per boot in /tmp/dmesgboot.txt (the first start
// of the hardware process after a boot writes them from dmesg) and copied beside the
// settings as /flash/conf/dmesgboot.txt on every start. Both files are written as new
// files, never through a symbolic link. Not a log of the process's own.
#pragma once

#include <string>

class HWportSink;

namespace HWbootLog {

constexpr const char* kBootLog = "/tmp/dmesgboot.txt";
constexpr const char* kBootLogCopy = "/flash/conf/dmesgboot.txt";

// Writes the bytes to the unit path as a new file, never through a symbolic link.
[[nodiscard]] bool writeNoFollow(const char* unitFile, const std::string& bytes);
// Reads the whole unit file into out, never through a symbolic link.
[[nodiscard]] bool readNoFollow(const char* unitFile, std::string& out);
// Makes the boot log when the boot has none yet, then copies it; failures are logged
// at level 3 through the sink and the process starts all the same.
void copy(HWportSink& log);

}  // namespace HWbootLog
