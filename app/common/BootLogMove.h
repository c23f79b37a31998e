// The move of the boot log off the flash into "/tmp", which the hub makes once after its
// start and the log archive makes again before it packs the boot log. Not a general file
// mover: results are not reported, as the log may simply not be there.
#pragma once

namespace QNNbootLog {
constexpr const char* kSource = "/flash/conf/bootlog.txt";
constexpr const char* kTarget = "/tmp/bootlog.txt";
}  // namespace QNNbootLog

// A rename when both unit paths share a directory. Across directories, which may be two
// file systems, the source is first renamed on its own file system to its name with
// ".tmpren" appended, so a half-copied log is never taken for the original, and then
// moved with "mv" as an argument list through the platform's command runner.
void moveBootLog(const char* source = QNNbootLog::kSource,
                 const char* target = QNNbootLog::kTarget);
