// The rule for the files that a log collector writes when another process asks for a
// dump: an absolute unit path of at most 1023 characters, made of plain names (no empty,
// "." or ".." component), whose folder really lies inside the allowed one (no link leads
// out of it). In /flash/conf, beside the unit's settings, only the unit's own dump names
// (QNNdumpTarget::kFlashNames) are written; in /tmp any plain name where nothing stands
// yet, or a regular file of one of the unit's own dump names there (kTmpNames), which
// each log archive writes again. A dump never takes the place of a link, folder, device
// or any other file. Not a writer: write through a new file beside the target
// (QNTfileReplacer), so that nothing is written through the name.
#pragma once

#include <string>
#include <string_view>

namespace QNNdumpTarget {
constexpr size_t kMaxName = 1023;
// The hub's shutdown dumps (crash and reboot names), the only files a dump writes in the
// settings folder.
constexpr std::string_view kFlashNames[] = {"loggerReboot.txt.gz", "loggercrash.txt.gz",
                                            "telephonyReboot.log.gz", "telephonyCrash.log.gz"};
// The web process's log-archive dumps, which may replace the file of the archive before.
constexpr std::string_view kTmpNames[] = {"logger2.txt.gz", "telephony.log.gz"};
// The folder of the hub's shutdown dumps.
constexpr std::string_view kFlashFolder = "/flash/conf";
}  // namespace QNNdumpTarget

// The real path to write for the unit path name (its folder resolved), or an empty
// text when the name breaks the rule.
std::string QNFresolveDumpTarget(std::string_view name);
