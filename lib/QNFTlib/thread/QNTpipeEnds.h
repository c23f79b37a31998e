// The descriptor pair of the two thread pipes: opening and closing both ends. Not a
// pipe class of its own.
#pragma once

// Closes ends that are still open, then creates the pipe; the system result.
[[nodiscard]] int QNFpipeOpen(int (&fd)[2]);
// Closes the read end, then the write end, and marks both -1.
void QNFpipeClose(int (&fd)[2]);
