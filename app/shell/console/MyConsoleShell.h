// The shell's console: the line editor over the shell's command table. The front-panel
// key mode (keyMode) is kept off: no command switches it on, so the key filter hands
// every byte to the editor unchanged.
#pragma once

#include "QNFTlib/command/QNTlinuxCommand.h"

class MyConsoleShell : public QNTlinuxCommand {
 public:
  explicit MyConsoleShell(QNTout* out) : QNTlinuxCommand(out) {}
  int keyFilter(int key) override { return key; }

  bool keyMode = false;
};
