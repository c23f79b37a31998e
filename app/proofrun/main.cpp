// The factory self-test of a production unit: with the test fixture attached, it runs
// the parallel-port, Ethernet, front-panel, USB, analog and AES/EBU tests at once, shows
// their state on the front panel and on standard output, and ends with 0 when every
// test passed, a negative code when a test could not start, or -6 when the operator
// ended the run with Esc Esc. It opens no hub link.
//
//   proofrun [nomicboost] [run] [nokeypad] [noanalog]
#include <cstdint>
#include <cstdio>

#include "QNFTlib/args/QNTargScan.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "proofrun/runner/ProofRunner.h"
#include "proofrun/runner/R7keyQuerier.h"

namespace {

char bit(bool flag) { return flag ? '1' : '0'; }

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QNTstdPrint << "***** Orvane proofrun V1.7, " << __DATE__ << " *****" << QNmNl;

  bool micBoost = true;
  bool check = true;
  bool keypad = true;
  bool analog = true;
  QNTargScan args(argc, argv, false);
  // A word the scanner cannot take leaves its flag as it was.
  (void)args.scan("nomicboost%P run%P nokeypad%P noanalog%P", &micBoost, &check, &keypad, &analog);
  QNTstdPrint << "micBoost=" << bit(micBoost) << " check=" << bit(check)
              << " keypad=" << bit(keypad) << " analog=" << bit(analog) << QNmNl;

  if (check && !R7startKeyPressed()) return 0;

  const uint32_t flags =
      (micBoost ? 0 : kRunLineLevel) | (keypad ? 0 : kRunNoKeypad) | (analog ? 0 : kRunNoAnalog);
  const int result = runTests(flags);
  QNTstdPrint << "Proofrun exits with code " << result << QNmNl;
  return result;
}
