/*
 * Turns the program's words into a call of runUpdateSequence. A wrong word count or an unusable
 * mode gives a message and a negative result before the sequence starts.
 */
#include "renewer/update/RenewerCommandLine.h"

#include <cerrno>
#include <cstdlib>

#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

bool renewerMode(const char* word, uint32_t& mode, QNTastr& shown) {
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good word.
  errno = 0;
  const long value = std::strtol(word, nullptr, 10);
  if (errno == ERANGE) {
    shown = word;
    return false;
  }
  // The whole value, before any narrowing: 2^32 + 4 is no mode 4.
  if (value < 0 || value > static_cast<long>(renewer::kAllModes)) {
    QNTastrs text;
    text << value;
    shown = text;
    return false;
  }
  mode = static_cast<uint32_t>(value);
  return true;
}

int renewerMain(int argc, const char* const* argv, QNTprint& out, const RenewerHooks& hooks) {
  out << "RENEWER started" << QNmNlFlush;
  if (argc < 2 || argc > 4) {
    out << "Invalid number of program parameters!" << QNmNlFlush;
    return renewer::kBadArgumentCount;
  }
  uint32_t mode = 0;
  // argv[0] counts too, so argc 4 means archive, unit name and mode; without the mode word, mode
  // stays 0 and no mode bit is set.
  if (argc == 4) {
    QNTastr shown;
    if (!renewerMode(argv[3], mode, shown)) {
      out << "Invalid operation mode: " << shown.text() << QNmNlFlush;
      return renewer::kBadMode;
    }
  }
  RenewerHooks withConsole = hooks;
  if (withConsole.console == nullptr) withConsole.console = &out;
  return runUpdateSequence(argv[1], argc >= 3 ? argv[2] : nullptr, mode, withConsole);
}
