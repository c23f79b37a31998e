/*
 * Runs the command lines of a shell and prints their results and help. dispatchLine() trims a
 * line, records it in the history and cuts it at "::"; each piece is split into words, found by
 * lookup() and run by execute(), which turns the handler's result into text. A non-zero return
 * from execute() ends the line. The group mask decides both which commands can be run and which
 * ones help() lists. Lists and text tables are kept as pointers, so they must outlive their use
 * here.
 */
#include "QNFTlib/command/QNTcommand.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "platform/board/Board.h"

namespace {
constexpr const char* kDefaultPrompt = ">>";
const QNTstr kBlanksAndTabs(" \t");

int countUntilNull(const char* const* table) {
  int n = 0;
  while (table != nullptr && table[n] != nullptr) ++n;
  return n;
}

void trimEnds(QNTstr& s) {
  s.trimRun(0, kBlanksAndTabs, false);
  s.trimRun(-1, kBlanksAndTabs, true);
}

bool sameName(const char* a, const char* b, bool cs) {
  return cs ? strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}
}  // namespace

QNTcommand::QNTcommand() : QNTcommand(nullptr) {}

QNTcommand::QNTcommand(QNTout* out) : QNTprint(out) {
  history_.init(kHistorySize);
  resetEditor();
}

QNTcommand::~QNTcommand() = default;

// Besides the line being typed this sets echo_ to true and clears editOptions_, so different
// settings must be made again after it.
void QNTcommand::resetEditor() {
  editLine_.clear();
  lastLine_.clear();
  escState_ = 0;
  pendingKey_ = 0;
  editOptions_ = 0;
  echo_ = true;
  lastWasCR_ = false;
  cursor_ = 0;
  searchLen_ = 0;
  holdLock_ = false;
  history_.resetCursor();
}

void QNTcommand::init(QNTlist2<QNTcmd*>* list, const char* prompt, bool caseSensitive,
                      const char* const* resultTexts, uint32_t groupMask, int numberBase,
                      const char* name, bool echo, const char* const* groupNames) {
  // A further init() adds its list to those already present.
  if (list != nullptr) lists_.push_back(list);
  prompt_ = prompt != nullptr ? prompt : kDefaultPrompt;
  caseSensitive_ = caseSensitive;
  history_.setCaseSensitive(caseSensitive);
  groupMask_ = groupMask;
  // A base outside 2..16 becomes 16 here, while setNumberBase() keeps the current one.
  numberBase_ = static_cast<int16_t>(numberBase >= 2 && numberBase <= 16 ? numberBase : 16);
  resultTexts_ = resultTexts;
  // Counted once, and execute() bounds its index by this count, so the table must not get shorter
  // later.
  resultTextCount_ = static_cast<uint16_t>(countUntilNull(resultTexts));
  echo_ = echo;
  name_ = name;
  groupNames_ = groupNames;
  groupNameCount_ = countUntilNull(groupNames);
}

int QNTcommand::addCommandList(QNTlist2<QNTcmd*>* list) {
  // A list already present isn't added again, which would show its commands twice in the help.
  if (std::find(lists_.begin(), lists_.end(), list) != lists_.end()) return 0;
  lists_.push_back(list);
  return 1;
}

int QNTcommand::removeCommandList(QNTlist2<QNTcmd*>* list) {
  auto at = std::find(lists_.begin(), lists_.end(), list);
  if (at == lists_.end()) return 0;
  lists_.erase(at);
  return 1;
}

bool QNTcommand::isHidden(const QNTcmd& cmd) const {
  // Mask 0 hides nothing; otherwise one common bit is enough. A command with mask 6 is visible to
  // a shell with mask 4 and hidden from one with mask 1.
  return groupMask_ != 0 && (cmd.groupMask & groupMask_) == 0;
}

void QNTcommand::setNumberBase(int n) {
  if (n >= 2 && n <= 16) numberBase_ = static_cast<int16_t>(n);
}

// Returns the first visible record with this name, in list order. *dflt is written only when there
// is none, so the caller must preset it.
QNTcmd* QNTcommand::lookup(const QNTstr& name, QNTcmd** dflt) const {
  QNTcmd* candidate = nullptr;
  for (const QNTlist2<QNTcmd*>* list : lists_) {
    for (QNTlistIterC2<QNTcmd*> it(*list); !it.atEnd(); it.next()) {
      QNTcmd* cmd = *it.get();
      if (cmd->name == nullptr || cmd->name[0] == '\0') {
        // The last visible nameless record wins, and a named match in a later list still goes
        // before it.
        if (groupMask_ == 0 || (cmd->groupMask & groupMask_) != 0) candidate = cmd;
        continue;
      }
      if (!name.isEmpty() && sameName(cmd->name, name.cstr(), caseSensitive_) && !isHidden(*cmd)) {
        return cmd;
      }
    }
  }
  if (dflt != nullptr) *dflt = candidate;
  return nullptr;
}

void QNTcommand::printLine(const char* text) { *this << text << QNmNl; }

int QNTcommand::dispatchLine(const QNTstr& input) {
  // Each way out of this method calls commandBracket(false) to match.
  commandBracket(true);
  QNTstr line = input;
  trimEnds(line);
  // A line of '!' characters alone recalls an entry by their number: "!" takes entry 0, "!!" entry
  // 1. This comes before the line is added to the history, so the recall itself isn't counted or
  // stored.
  if ((editOptions_ & kBangRecall) != 0 && line.isNotEmpty() && line.findNotOf(QNTstr("!")) < 0) {
    const char* entry = history_.entryAt(line.length() - 1);
    if (entry == nullptr) {
      commandBracket(false);
      return 0;
    }
    *this << QNmNl << prompt_ << editLine_ << QNmNl;
    line = entry;
  }
  (void)history_.add(line.cstr(), true);  // a line too long for the history still runs
  // Without a list nothing can run, but the line is already in the history.
  if (lists_.empty()) {
    commandBracket(false);
    return -1;
  }
  bool background = false;
  if (line.lastChar() == '&') {
    line.chop('&');
    trimEnds(line);
    // A lone '&' leaves no command and so doesn't count as a background request.
    background = line.isNotEmpty();
  }
  int result = 0;
  int from = 0;
  // For "a::b" the first round takes 0..0 and moves from to 3, the second takes 3..3 and moves it
  // to 6, past the length 4.
  while (from <= line.length()) {
    int to = line.find(QNTstr("::"), from);
    if (to < 0) to = line.length();
    QNTstr command = to > from ? line.sub(from, to - 1) : QNTstr();
    // Must come before the skip of an empty piece below, or the loop would stay on that piece
    // forever.
    from = to + 2;
    trimEnds(command);
    if (command.isEmpty()) continue;
    QNTcmdArgs args;
    args.split(command, numberBase_, caseSensitive_);
    QNTcmd* dflt = nullptr;
    QNTcmd* cmd = lookup(args.arg(0), &dflt);
    // The default handler gets the full words, with the unmatched one as word 0.
    if (cmd == nullptr) cmd = dflt;
    if (cmd == nullptr) {
      // The operator's word as typed, its control characters escaped.
      const QNTstr word = args.arg(0);
      *this << "ERROR: Unknown command: "
            << platform::escapeLine(
                   std::string_view(word.cstr(), static_cast<size_t>(word.length())))
                   .c_str()
            << QNmNl;
      // The result is still 0 here, so an unknown command drops the rest of the line but returns
      // 0.
      break;
    }
    result = execute(cmd, args, background);
    if (result != 0) break;
  }
  commandBracket(false);
  return result;
}

int QNTcommand::execute(QNTcmd* cmd, QNTcmdArgs& args, bool /*background*/) {
  if (cmd->handler == nullptr) {
    *this << "ERROR: Not implemented: " << args.arg(0) << QNmNl;
    // Returning 0 lets the next commands of the line run.
    return 0;
  }
  const int result = cmd->handler(*this, args);
  // A negative result prints nothing and goes straight back to the caller, ending the line.
  if (result < 0) return result;
  const int index = result & kIndexMask;
  if (index < resultTextCount_) {
    // An empty text keeps a result silent. Beyond the table, a non-zero result is printed as a
    // number and 0 prints nothing.
    if (resultTexts_[index][0] != '\0') printLine(resultTexts_[index]);
  } else if (result != 0) {
    *this << "ERROR: " << result << " (0x" << QNmHEX << result << ")" << QNmNl;
  }
  // Without the keep flag a positive result has done its work once printed, and the line goes on;
  // with it the line stops and the caller receives the full value.
  return (result & kKeepFlag) != 0 ? result : 0;
}

void QNTcommand::commandBracket(bool /*begin*/) {}

void QNTcommand::logout() {
  // A shell already at mask 1 isn't told again. From then on only commands with bit 0 in their
  // mask are visible.
  if (groupMask_ != 1) printLine("You have been logged out.");
  groupMask_ = 1;
}

void QNTcommand::printPrompt() {
  *this << prompt_;
  (void)flush(false);  // a console that cannot flush shows the prompt later
}

// Gathers visible named commands from all lists. An empty pattern without exact takes every one of
// them.
void QNTcommand::collect(std::vector<QNTcmd*>& found, const QNTstr& pattern, bool exact) const {
  for (const QNTlist2<QNTcmd*>* list : lists_) {
    for (QNTlistIterC2<QNTcmd*> it(*list); !it.atEnd(); it.next()) {
      QNTcmd* cmd = *it.get();
      if (cmd->name == nullptr || cmd->name[0] == '\0' || isHidden(*cmd)) continue;
      const QNTstr name(cmd->name);
      if (exact && !name.equals(pattern, caseSensitive_)) continue;
      if (!exact && pattern.isNotEmpty() && name.comparePrefix(pattern, caseSensitive_) != 0) {
        continue;
      }
      found.push_back(cmd);
    }
  }
}

void QNTcommand::printNames(const std::vector<QNTcmd*>& found) {
  for (const QNTcmd* cmd : found) *this << cmd->name << ' ';
  *this << QNmNl;
}

void QNTcommand::printDetail(const QNTcmd& cmd) {
  *this << "Command....: " << cmd.name << ' ' << cmd.synopsis << QNmNl;
  *this << "Description: " << cmd.description();
  if (groupNameCount_ > 0) {
    // An index outside the name table prints "None" instead of reading past it.
    const bool known = cmd.groupIndex >= 0 && cmd.groupIndex < groupNameCount_;
    *this << QNmNl << "Group......: " << (known ? groupNames_[cmd.groupIndex] : "None");
  }
  *this << QNmNl;
}

// Word 1 selects the mode; the matching commands are then collected and sorted once, and the
// switch only prints them.
int QNTcommand::help(QNTcmdArgs& args, int editHelp) {
  const QNTstr word = args.arg(1);
  enum class Mode { general, shortList, detailed, pattern, exact } mode = Mode::general;
  QNTstr pattern;
  if (args.count() < 2) {
    // "*" and "**" are tested before the trailing '*', which would otherwise take them as
    // patterns. "re*" becomes the pattern "re".
    mode = Mode::general;
  } else if (word.equals(QNTstr("*"))) {
    mode = Mode::shortList;
  } else if (word.equals(QNTstr("**"))) {
    mode = Mode::detailed;
  } else if (word.lastChar() == '*') {
    mode = Mode::pattern;
    pattern = word.left(word.length() - 1);
  } else {
    mode = Mode::exact;
    pattern = word;
  }
  std::vector<QNTcmd*> found;
  // The three listing modes leave pattern empty and so get all visible commands.
  collect(found, pattern, mode == Mode::exact);
  const QNTcmdcmp order(mode == Mode::general && groupNameCount_ > 0);
  // Being stable, the sort keeps list order for names that differ only in letter case.
  std::stable_sort(found.begin(), found.end(),
                   [&order](QNTcmd* a, QNTcmd* b) { return order.less(a, b); });
  // The word typed to call the help, so the hints show the name the operator used.
  const QNTstr w = args.arg(0);
  switch (mode) {
    case Mode::general:
      *this << "Type '" << w << " <command>' "
            << "to get specific help about a command." << QNmNl;
      *this << "Type '" << w << " *' to get a short list of commands." << QNmNl;
      *this << "Type '" << w << " **' to get a detailled list of commands." << QNmNl;
      *this << "Type '" << w << " <chars>*' to get a list of commands starting with <chars>."
            << QNmNl;
      printLine("'#' starts a decimal number, '%' a binary number, '$' a hex number.");
      *this << "Current number base is " << static_cast<int>(numberBase_) << "." << QNmNl;
      printLine("Separate multiple commands on a line by '::'.");
      if (editHelp == kKeyHelp) {
        printLine("Line editing commands are:");
        printLine("  ^R repeats last command, ^L & ^K recall previous commands.");
        printLine("  ^S and ^D move cursor one character left or right.");
        printLine("  ^A and ^F move cursor one word left or right.");
        printLine("  ^B and ^E move cursor to the beginning or end of line.");
        printLine("  ^X deletes character, ^T word under cursor.");
        printLine("  ^P reprints the current command string.");
        printLine("  ESC clears command line.");
      } else if (editHelp == kBangHelp) {
        printLine("Line editing commands are:");
        printLine("  !  repeats the last command...");
        printLine("  !! the 2nd-to-last command, etc.");
      }
      printLine("List of available commands:");
      *this << QNmNl;
      printNames(found);
      break;
    case Mode::shortList:
      printLine("Short command list:");
      for (const QNTcmd* cmd : found) {
        *this << cmd->name << ' ' << cmd->synopsis << QNmNl;
        *this << "   " << cmd->help << QNmNl;
      }
      break;
    case Mode::detailed:
      printLine("Detailled command list:");
      for (const QNTcmd* cmd : found) {
        printDetail(*cmd);
        *this << QNmNl;
      }
      break;
    case Mode::pattern:
      if (found.empty()) {
        *this << "No commands found matching '" << pattern << "*'!" << QNmNl;
      } else {
        *this << "Commands matching '" << pattern << "*':" << QNmNl;
        printNames(found);
      }
      break;
    case Mode::exact:
      if (found.empty()) *this << "Command '" << pattern << "' not found!" << QNmNl;
      // Prints more than one entry when several lists, or names differing only in case, match.
      for (const QNTcmd* cmd : found) printDetail(*cmd);
      break;
  }
  return 0;
}
