// The console front end of the command interpreter: a participant of the older select
// loop that reads one byte from standard input per readable pass (raw mode while it
// lives) and turns it into an editing action on the command line: cursor moves, insert
// and delete, the line history with prefix search, and the run of a finished line. The
// cursor is placed by reprinting the line from its start, never by escape sequences.
#pragma once

#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/command/QNTkeyboard.h"
#include "QNFTlib/select/QNTselectable.h"

class QNTlinuxCommand : public QNTcommand, public QNTselectable {
 public:
  static constexpr int kMaxLine = 200;

  QNTlinuxCommand();
  explicit QNTlinuxCommand(QNTout* out);
  ~QNTlinuxCommand() override;

  // A byte on its way to the editor: the key to edit with (> 0), 0 when consumed, or a
  // negative result for the loop.
  virtual int keyFilter(int key) { return key; }
  // Clears keyProcessed(); standard input.
  int descriptor() override;
  // Reads and handles one byte. End of input gives the result -1, as "exit" does.
  int onReadable() override;
  // The editor: 0, or the dispatcher's result when a line ran.
  int handleKey(int key);
  // Prompt, then keys until a negative result, which it returns.
  int runBlocking();
  void resetKeys();

  int lastKeyResult() const { return lastKeyResult_; }
  bool keyProcessed() const { return keyProcessed_; }
  QNTkeyboard& keyboard() { return keyboard_; }

 private:
  int act(int key);
  int lineEnd();
  int runEditLine();
  void redraw(int pos);
  void fullRedraw(int blanks);
  void searchHistory(bool older);
  bool blankAt(int i) const { return editLine_.charAt(i) == ' '; }

  QNTkeyboard keyboard_;
  int lastKeyResult_ = 0;
  bool keyProcessed_ = false;
};
