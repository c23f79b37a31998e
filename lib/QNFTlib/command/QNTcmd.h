// One command of an interpreter (QNTcommand): its word, its handler and the texts of the
// help listing. Records are static objects that append themselves to a command list on
// construction and are never freed; a record without a name is its list's default
// handler, one without a handler answers that it is not implemented.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTcompare3.h"
#include "QNFTlib/containers/QNTlist2.h"

class QNTcommand;
class QNTcmdArgs;

struct QNTcmd {
  using Handler = int (*)(QNTcommand& shell, QNTcmdArgs& args);

  // Appends the record's address to list. Null texts become "".
  QNTcmd(QNTlist2<QNTcmd*>& list, Handler handler, uint32_t groupMask, int32_t groupIndex,
         const char* name, const char* synopsis, const char* help, const char* detail);

  // The long description when there is one, else the one-line help.
  const char* description() const { return detail[0] != '\0' ? detail : help; }

  uint32_t groupMask;
  Handler handler;
  const char* name;
  const char* detail;
  const char* synopsis;
  const char* help;
  int32_t groupIndex;
};

// The help listing's order: by group first (byGroup, when the groups differ), then by
// name without regard to letter case.
class QNTcmdcmp : public QNTcompare3<QNTcmd*> {
 public:
  explicit QNTcmdcmp(bool byGroup = false) : byGroup(byGroup) {}
  int compare(QNTcmd* const& a, QNTcmd* const& b) const override;

  bool byGroup;
};
