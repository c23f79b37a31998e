/*
 * Edits a command line from single key codes and runs it when it is finished. A byte enters
 * through onReadable() or runBlocking(), handleKey() reduces escape sequences, DEL, extended codes
 * and CR LF pairs to one small set of control codes, and act() applies the key to editLine_ and
 * cursor_ and updates the screen. A line end leads through runEditLine() to dispatchLine(). A
 * negative result ends runBlocking(), whereas onReadable() leaves it in lastKeyResult_ and itself
 * returns 0.
 */
#include "QNFTlib/command/QNTlinuxCommand.h"

#include "QNFTlib/print/QNTmanipulators.h"

namespace {
constexpr int kEsc = 27;
constexpr int kDel = 127;
constexpr int kCR = 13;
constexpr int kLF = 10;
// These are also the codes of Ctrl-L and Ctrl-K, so typing those searches the history just as the
// arrow keys do.
constexpr int kKeyUp = 12;
constexpr int kKeyDown = 11;

// Extended key codes and the editor keys they stand for.
struct ExtendedKey {
  int code;
  int key;
};
constexpr ExtendedKey kExtendedCodes[] = {{327, 2},  {328, 12}, {331, 19}, {333, 4}, {335, 5},
                                          {336, 11}, {339, 24}, {371, 1},  {372, 6}, {403, 20}};

// The key of ESC "[" letter, or 0.
int csiKey(int c) {
  switch (c) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return 4;
    case 'D': return 19;
    case 'F':
    case 'K': return 5;
    case 'H': return 2;
    default: return 0;
  }
}

// The key that ESC "[" digit "~" stands for, or 0.
int tildeKey(int c) {
  switch (c) {
    case '1': return 2;
    case '3': return 24;
    case '4': return 5;
    default: return 0;
  }
}
}  // namespace

QNTlinuxCommand::QNTlinuxCommand() : QNTlinuxCommand(nullptr) {}

QNTlinuxCommand::QNTlinuxCommand(QNTout* out) : QNTcommand(out) { keyboard_.setMode(true); }

QNTlinuxCommand::~QNTlinuxCommand() { keyboard_.setMode(false); }

int QNTlinuxCommand::descriptor() {
  // Clearing the flag here makes keyProcessed() tell whether a key was handled since the
  // descriptor was last asked for.
  keyProcessed_ = false;
  return keyboard_.inputDescriptor();
}

int QNTlinuxCommand::onReadable() {
  int key = keyboard_.getChar();
  if (key >= 0) key = keyFilter(key);
  // A key of 0 was consumed by the filter and leaves the last result and the flag untouched.
  if (key > 0) {
    lastKeyResult_ = handleKey(key);
    keyProcessed_ = true;
  } else if (key < 0) {
    lastKeyResult_ = key;
    keyProcessed_ = true;
  }
  return 0;
}

int QNTlinuxCommand::runBlocking() {
  printPrompt();
  for (;;) {
    const int key = keyboard_.getChar();
    if (key < 0) return key;
    const int result = handleKey(key);
    if (result < 0) return result;
  }
}

void QNTlinuxCommand::resetKeys() {
  lastKeyResult_ = 0;
  keyProcessed_ = false;
  keyboard_.setMode(true);
}

int QNTlinuxCommand::handleKey(int key) {
  bool checkLineFeed = true;
  if ((editOptions_ & kEscapes) != 0) {
    // escState_ is 0 when idle, 1 after ESC, 2 after ESC "[" and 3 after a known digit. The bytes
    // ESC [ 3 ~ pass through 1, 2 and 3, with 24 held in pendingKey_, and the "~" then delivers
    // 24, the delete key. A single ESC has no effect until the next key shows what it was.
    switch (escState_) {
      case 1:
        escState_ = 0;
        if (key == '[') {
          escState_ = 2;
          return 0;
        }
        if (key != kEsc) return 0;
        checkLineFeed = false;  // a second ESC is the ESC key
        break;
      case 2: {
        escState_ = 0;
        if (const int mapped = csiKey(key); mapped != 0) {
          key = mapped;
          break;
        }
        if (const int pending = tildeKey(key); pending != 0) {
          escState_ = 3;
          pendingKey_ = pending;
          return 0;
        }
        break;
      }
      case 3:
        escState_ = 0;
        if (key == '~') key = pendingKey_;
        break;
      default:
        if (key == kEsc) {
          escState_ = 1;
          return 0;
        }
        break;
    }
  }
  if (key == kDel) {
    // When both options are set, deleting under the cursor wins over backspace.
    key = (editOptions_ & kDelDeletes) != 0 ? 24 : (editOptions_ & kDelBackspace) != 0 ? 8 : kDel;
  }
  // getChar() gives at most 255, so larger codes come from an overridden keyFilter() or a direct
  // call.
  if (key > 255) {
    if ((editOptions_ & kExtendedKeys) == 0) return 0;
    int translated = 0;
    for (const ExtendedKey& k : kExtendedCodes) {
      if (k.code == key) translated = k.key;
    }
    if (translated == 0) return 0;
    key = translated;
    checkLineFeed = false;
  }
  // A terminal or pipe may send CR LF for one line end. The CR runs the line and the LF right
  // after it is dropped, while an LF without a CR before it still ends a line.
  if (checkLineFeed && key == kLF && lastWasCR_) {
    lastWasCR_ = false;
    return 0;
  }
  lastWasCR_ = key == kCR;
  lock();
  const int result = act(key);
  // The search prefix keeps its length while up and down are pressed in a row, although each hit
  // puts the cursor at the end of the line. After typing "ls", a hit "ls -l" moves the cursor to
  // 5, but the next search still uses the first 2 characters.
  if (key != kKeyDown && key != kKeyUp) searchLen_ = cursor_;
  (void)flush(false);  // what the terminal has not taken yet goes with the next output
  unlock();
  return result;
}

// Printing stops at pos, which leaves the terminal's cursor in that column.
void QNTlinuxCommand::redraw(int pos) { *this << '\r' << prompt() << editLine_.left(pos); }

void QNTlinuxCommand::fullRedraw(int blanks) {
  *this << '\r' << prompt() << editLine_;
  // The blanks overwrite what a longer earlier line left on the screen; redraw() then brings the
  // cursor back.
  putRepeated(blanks, ' ');
  redraw(cursor_);
}

int QNTlinuxCommand::runEditLine() {
  // handleKey() holds the lock at this point. It is released while the command runs, unless
  // holdLock_ is set, and taken again before the editor state changes, so that handleKey()'s
  // unlock() stays paired.
  if (!holdLock_) unlock();
  // The command runs from a copy, so changes to editLine_ during the run do not reach it.
  const QNTstr line = editLine_;
  const int result = dispatchLine(line);
  if (!holdLock_) lock();
  lastLine_ = editLine_;
  editLine_.clear();
  cursor_ = 0;
  // A negative result is on its way to end the session, so no new prompt is printed.
  if (result >= 0) printPrompt();
  return result;
}

int QNTlinuxCommand::lineEnd() {
  if (echo_) {
    *this << QNmNl;
    (void)flush(false);  // as above
  }
  // An empty line is not dispatched; it just ends history browsing and shows a new prompt.
  if (editLine_.isNotEmpty()) return runEditLine();
  history_.resetCursor();
  printPrompt();
  return 0;
}

void QNTlinuxCommand::searchHistory(bool older) {
  // Only the text up to searchLen_ counts, not the whole line, which may already be an earlier
  // hit.
  const QNTstr prefix = editLine_.left(searchLen_);
  const char* entry =
      older ? history_.olderMatching(prefix.cstr()) : history_.newerMatching(prefix.cstr());
  if (entry == nullptr) return;
  editLine_ = entry;
  cursor_ = editLine_.length();
  *this << QNmNl << prompt() << editLine_;
}

int QNTlinuxCommand::act(int key) {
  const int len = editLine_.length();
  switch (key) {
    case 1: {  // word left
      // Skips blanks to the left, then goes to the start of the word: in "ab cd" with the cursor
      // at 5, i starts at 4 and stops at 3. With nothing but blanks to the left the cursor stays.
      int i = cursor_ - 1;
      while (i >= 0 && blankAt(i)) --i;
      if (i >= 0) {
        while (i > 0 && !blankAt(i - 1)) --i;
        cursor_ = i;
      }
      redraw(cursor_);
      break;
    }
    case 2:  // home
      cursor_ = 0;
      redraw(cursor_);
      break;
    case 4:  // right
      // Printing the character under the cursor is what moves the terminal's cursor one column
      // right.
      if (cursor_ < len) *this << static_cast<char>(editLine_.charAt(cursor_++));
      break;
    case 5:  // end
      cursor_ = len;
      redraw(cursor_);
      break;
    case 6:  // word right
      while (cursor_ < len && !blankAt(cursor_)) ++cursor_;
      while (cursor_ < len && blankAt(cursor_)) ++cursor_;
      redraw(cursor_);
      break;
    case 8:  // backspace
      if (cursor_ == 0) break;
      --cursor_;
      // erase() takes the first and the last index, both included, so equal arguments remove one
      // character.
      editLine_.erase(cursor_, cursor_);
      if (cursor_ < editLine_.length()) {
        fullRedraw(1);
      } else {
        *this << "\b \b";
      }
      break;
    case kLF:
    case kCR: return lineEnd();
    case kKeyDown: searchHistory(false); break;
    case kKeyUp: searchHistory(true); break;
    case 16:  // reprint
      *this << QNmNl;
      fullRedraw(1);
      break;
    case 18: {  // repeat the next older line
      // Works only at the start of the line; elsewhere the key is ignored.
      if (cursor_ != 0) break;
      const char* entry = history_.older();
      if (entry == nullptr) break;
      editLine_ = entry;
      *this << QNmNl << prompt() << editLine_ << QNmNl;
      return runEditLine();
    }
    case 19:  // left
      if (cursor_ > 0) {
        --cursor_;
        redraw(cursor_);
      }
      break;
    case 20: {  // delete word
      if (cursor_ >= len) break;
      // In "ab cd ef" with the cursor at 3, end goes to 5 and then over the blank to 6, leaving
      // "ab ef" and 3 columns to wipe. From the middle of a word the blank after it is kept, so
      // the remaining part does not join the next word.
      int end = cursor_;
      if (blankAt(cursor_)) {
        while (end < len && blankAt(end)) ++end;
      } else {
        while (end < len && !blankAt(end)) ++end;
        if (cursor_ > 0 && blankAt(cursor_ - 1)) {
          while (end < len && blankAt(end)) ++end;
        }
      }
      editLine_.erase(cursor_, end - 1);
      fullRedraw(end - cursor_);
      break;
    }
    case 24:  // delete
      if (cursor_ < len) {
        editLine_.erase(cursor_, cursor_);
        fullRedraw(1);
      }
      break;
    case kEsc:
      editLine_.clear();
      cursor_ = 0;
      history_.resetCursor();
      *this << QNmNl << prompt();
      break;
    default:
      // Control codes without an action and characters beyond kMaxLine are dropped silently.
      if (key < 32 || key > 254 || len >= kMaxLine) break;
      // At the end of the line one echoed character is enough; an insertion shifts the rest, so
      // the line is reprinted.
      if (cursor_ == len) {
        editLine_ += static_cast<char>(key);
        if (echo_) *this << static_cast<char>(key);
        ++cursor_;
      } else {
        editLine_.insertChars(cursor_, static_cast<char>(key), 1);
        ++cursor_;
        fullRedraw(1);
      }
      break;
  }
  return 0;
}
