/*
 * Prints one line to standard error and ends the process, replacing null strings, since passing
 * null for %s is undefined.
 */
#include "QNFTlib/base/QNFfailure.h"

#include <cstdio>
#include <cstdlib>

void QNFfatalExit(const char* text) {
  std::fprintf(stderr, "%s\r\n", text ? text : "(null)");
  std::exit(-1);
}

void QNFlibError(const char* text, int line, const char* module, const char* detail) {
  std::fprintf(stderr, "QNFTlib-Error %s in module %s, line %d (%s)\n", text ? text : "(null)",
               module ? module : "(null)", line, detail ? detail : "(null)");
  std::abort();
}
