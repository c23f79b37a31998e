/*
 * Turns bytes from standard input into commands on the store. A readable event delivers one byte,
 * the decoder turns it into a key, and onKey() acts on the store or sets the quit flag, which the
 * run loops look at after their step. Output goes through the store's printer.
 */
#include "app/logger/run/MyKeyboard.h"

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselectSet.h"
#include "app/logger/store/QNTlogger.h"

namespace {

// The channel keys: lower case enables, upper case disables.
constexpr const char kChannelKeys[] = "dheuvrcwsing";

// Ends in the middle of a line on purpose: printHelp() appends the number of entries directly
// after the last two blanks.
constexpr const char* kHelp =
    "Key commands:\n"
    "  q   : Quit program\n"
    "  d/D : Enable/disable 'core' (dispatcher) logs.\n"
    "  h/H : Enable/disable 'hardware' logs.\n"
    "  e/E : Enable/disable 'codec' (encoder) logs.\n"
    "  u/U : Enable/disable 'ui' logs.\n"
    "  v/V : Enable/disable 'storage' (variables) logs.\n"
    "  r/R : Enable/disable 'shell' (remote) logs.\n"
    "  c/C : Enable/disable 'telephony' (telephone) logs.\n"
    "  w/W : Enable/disable 'html' (web) logs.\n"
    "  s/S : Enable/disable 'sip' logs.\n"
    "  i/I : Enable/disable 'netkeeper' logs.\n"
    "  x/X : Enable/disable 'tickmate' logs.\n"
    "  n/N : Enable/disable 'portman' (network cmd shell) logs.\n"
    "  g/G : Enable/disable 'get' (CGI processor) logs.\n"
    "  0-9 : Enable printout of meesages with security level higher than the\n"
    "        specified number (0 prints everything).\n"
    "  RET : Print a screenful of the most recent messages.\n"
    "  a   : Reprint all messages of the currently selected channel(s).\n"
    "  A   : Reprint all messages.\n"
    "  -   : Disable all channels.\n"
    "  +   : Enabled all channels.\n"
    "  !   : Delete all messages.\n"
    "  f   : Write all messages to file './logger.txt'\n"
    "Number of log messages in storage:\n"
    "  ";

}  // namespace

void MyKeyboard::addToSelect(QNTselectSet& set, int64_t /*nowUs*/) {
  // At the end of input a descriptor stays readable, so watching it further would wake the loop
  // without pause.
  if (!atEnd()) set.add(inputDescriptor(), this, QNTselectSet::kRead);
}

void MyKeyboard::onSelect(int event, uint32_t /*userWord*/, int64_t /*nowUs*/) {
  if (event != kReadable) return;
  const int byte = getChar();
  // A negative result carries no byte and must not enter the decoder, where it could be mistaken
  // for a key.
  if (byte >= 0) onKey(decoder_.decode(byte));
}

void MyKeyboard::printHelp() {
  QNTprint& out = store_.printer();
  out << kHelp << store_.entryCount() << ", accumulating" << QNmNl;
  out << "Currently enabled channels:\n  " << store_.enabledChannelNames() << QNmNl;
  out << "Log level: " << store_.level() << QNmNl;
}

// Keys are tested in order: quit, digits, channel letters, then the remaining commands. A letter
// added to kChannelKeys therefore hides a case of the same letter in the switch below, in both
// lower and upper case.
void MyKeyboard::onKey(int key) {
  QNTprint& out = store_.printer();
  if (key == 'q' || key == kInterrupt) {
    quit_ = true;
    return;
  }
  if (key == 0) return;
  if (key >= '0' && key <= '9') {
    store_.setLevel(key - '0');
    return;
  }
  // Decoded cursor and function keys start at 0x101 and cannot be channel letters, so they skip
  // the search.
  if (key > 0 && key < 128) {
    // The position in kChannelKeys is the channel number given to the store: 'd' is 0 and 'v' is
    // 4. Reordering the letters would switch the wrong channels.
    for (int channel = 0; kChannelKeys[channel] != 0; ++channel) {
      if (key == kChannelKeys[channel]) {
        store_.enableChannel(channel);
        return;
      }
      // Derives the upper-case letter by the ASCII distance: 'v' is 118, and 118 - 97 + 65 gives
      // 86, which is 'V'.
      if (key == kChannelKeys[channel] - 'a' + 'A') {
        store_.disableChannel(channel);
        return;
      }
    }
  }
  switch (key) {
    case kReturn: store_.reprint(kScreenful, false); break;
    case 'a': store_.reprint(0, false); break;
    case 'A': store_.reprint(0, true); break;
    case '?': printHelp(); break;
    case '-': store_.setAllChannels(false); break;
    case '+': store_.setAllChannels(true); break;
    case '!': store_.clear(); break;
    case 'f':
      (void)store_.dumpCompressed(kDumpPath, true, 0);
      out << "------ " << kDumpName << " created" << QNmNl;
      break;
    default: out << "------" << QNmNl;
  }
}
