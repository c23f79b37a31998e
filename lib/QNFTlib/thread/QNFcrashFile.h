// The crash trace: on a segmentation fault, the return addresses of the faulting
// thread and the executable's path go to a file named beforehand. Not a core dump and
// not installed by default: only a process that names a file gets the handler.
#pragma once

// Names the crash file (at most 99 characters kept); the first non-empty name
// installs the one-shot handler.
void QNFsetCrashFile(const char* name);
