/*
 * Opens and closes one board; a handle of -1 means none, so a repeated close() skips the library
 * call.
 */
#include "QNTcgosBoard.h"

#include "QNTcgosErrors.h"
#include "platform/watchdog/BoardWatchdog.h"

int QNTcgosBoard::open(int number) {
  if (!platform::boardWatchdog().boardOpen(number, handle_)) {
    handle_ = -1;
    return QNNcgosError::kNoBoard;
  }
  return 0;
}

void QNTcgosBoard::close() {
  if (handle_ != -1) (void)platform::boardWatchdog().boardClose(handle_);
  handle_ = -1;
}
