// The rule for the names of files that another process asks the unit to write or read
// for it (a settings dump, a configuration export or import): only a file directly in
// the unit's /tmp. Not a path mapper (platform::unitPath) and no check of the file
// itself: open it without following links (QNTfileReplacer for writing).
#pragma once

#include <string_view>

// True for "/tmp/" followed by one name that is not "." or ".." and holds no '/'.
bool QNFisTmpFileName(std::string_view name);
