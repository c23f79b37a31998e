// The rule for the files that a log collector writes when another process asks for a
// dump: an absolute unit path of at most 1023 characters inside /tmp or /flash/conf,
// made of plain names (no empty, "." or ".." component), whose folder really lies inside
// the allowed one (no link leads out of it) and at whose place stands nothing or a
// regular file (no link, folder or device). Not a writer: write through a new file
// beside the target (QNTfileReplacer), so that nothing is written through the name.
#pragma once

#include <string>
#include <string_view>

namespace QNNdumpTarget {
constexpr size_t kMaxName = 1023;
}  // namespace QNNdumpTarget

// The real path to write for the unit path name (its folder resolved), or an empty
// text when the name breaks the rule.
std::string QNFresolveDumpTarget(std::string_view name);
