// The command interpreter: a printer that runs command lines against its command lists.
// A line is trimmed, put into the history, split at "::" into commands, each split into
// words and looked up by its first word; each handler's result is told through the
// table of result texts. It knows nothing of terminals: the console front end
// (QNTlinuxCommand) derives from it and keeps its line-editor state here.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/command/QNTcmd.h"
#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTlineHistory.h"
#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTstr.h"

class QNTcommand : public QNTprint {
 public:
  static constexpr int kHistorySize = 1000;
  static constexpr int kKeepFlag = 0x4000;
  static constexpr int kIndexMask = 0x3FFF;
  // Line-editor option bits.
  static constexpr uint32_t kEscapes = 1;
  static constexpr uint32_t kDelDeletes = 2;
  static constexpr uint32_t kDelBackspace = 4;
  static constexpr uint32_t kExtendedKeys = 8;
  static constexpr uint32_t kBangRecall = 16;
  // Help selectors.
  static constexpr int kNoEditHelp = 0;
  static constexpr int kKeyHelp = 1;
  static constexpr int kBangHelp = 2;

  QNTcommand();
  explicit QNTcommand(QNTout* out);
  ~QNTcommand() override;

  // Adds the list; a null prompt is ">>"; a base outside 2..16 is 16. The tables end at
  // their first null entry and are not copied.
  void init(QNTlist2<QNTcmd*>* list, const char* prompt, bool caseSensitive,
            const char* const* resultTexts, uint32_t groupMask, int numberBase, const char* name,
            bool echo, const char* const* groupNames);
  // 1 when added (0 when held) / removed (0 when absent).
  int addCommandList(QNTlist2<QNTcmd*>* list);
  int removeCommandList(QNTlist2<QNTcmd*>* list);
  bool isHidden(const QNTcmd& cmd) const;
  void setNumberBase(int n);
  int numberBase() const { return numberBase_; }
  bool caseSensitive() const { return caseSensitive_; }
  // The first visible record named name; dflt (when given) gets the list's default
  // handler when there is no match.
  QNTcmd* lookup(const QNTstr& name, QNTcmd** dflt) const;
  // Runs a command line: the first result that ends the walk, else 0; -1 without lists.
  int dispatchLine(const QNTstr& line);
  virtual int execute(QNTcmd* cmd, QNTcmdArgs& args, bool background);
  // Called with true before and false after every command line.
  virtual void commandBracket(bool begin);
  virtual void logout();
  // The help listing for word 1 of args (see the console's "help").
  int help(QNTcmdArgs& args, int editHelp);
  void printPrompt();
  void resetEditor();
  // A whole line of text.
  void printLine(const char* text);

  void setEditOptions(uint32_t options) { editOptions_ = options; }
  uint32_t editOptions() const { return editOptions_; }
  void setEcho(bool on) { echo_ = on; }
  void setHoldLock(bool on) { holdLock_ = on; }
  const char* prompt() const { return prompt_; }
  const QNTstr& name() const { return name_; }
  QNTlineHistory& history() { return history_; }
  const QNTstr& editLine() const { return editLine_; }
  const QNTstr& lastLine() const { return lastLine_; }
  int cursorPos() const { return cursor_; }

 protected:
  // Line-editor state, used by the console front end.
  QNTstr editLine_;
  QNTstr lastLine_;
  int16_t escState_ = 0;
  int pendingKey_ = 0;
  uint32_t editOptions_ = 0;
  bool echo_ = true;
  bool lastWasCR_ = false;
  int cursor_ = 0;
  int searchLen_ = 0;
  QNTlineHistory history_;
  bool holdLock_ = false;

 private:
  void collect(std::vector<QNTcmd*>& found, const QNTstr& pattern, bool exact) const;
  void printNames(const std::vector<QNTcmd*>& found);
  void printDetail(const QNTcmd& cmd);

  std::vector<QNTlist2<QNTcmd*>*> lists_;
  bool caseSensitive_ = false;
  uint32_t groupMask_ = 0;
  const char* const* resultTexts_ = nullptr;
  uint16_t resultTextCount_ = 0;
  const char* const* groupNames_ = nullptr;
  int groupNameCount_ = 0;
  QNTstr name_;
  int16_t numberBase_ = 16;
  const char* prompt_ = ">>";
};
