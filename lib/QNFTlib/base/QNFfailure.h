// The library's two ways of ending a process: a plain fatal exit for a system
// call that must not fail, and an aborting report of a broken invariant inside
// the library itself. Not for ordinary errors: those are negative results.
#pragma once

// Writes "<text>\r\n" to standard error, then exits with status -1 (the parent
// sees 255); exit handlers run.
[[noreturn]] void QNFfatalExit(const char* text);

// Writes "QNFTlib-Error <text> in module <module>, line <line> (<detail>)\n" to
// standard error and aborts (no exit handlers). A null detail prints "(null)".
[[noreturn]] void QNFlibError(const char* text, int line, const char* module, const char* detail);
