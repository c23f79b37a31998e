/*
 * Builds command records that enter themselves in a list, and compares them for the sorted help
 * listing.
 */
#include "QNFTlib/command/QNTcmd.h"

#include <strings.h>

namespace {
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

QNTcmd::QNTcmd(QNTlist2<QNTcmd*>& list, Handler handler, uint32_t groupMask, int32_t groupIndex,
               const char* name, const char* synopsis, const char* help, const char* detail)
    : groupMask(groupMask),
      handler(handler),
      name(name),
      detail(orEmpty(detail)),
      synopsis(orEmpty(synopsis)),
      help(orEmpty(help)),
      groupIndex(groupIndex) {
  // The list holds this object's address, so the record must stay in place while the list is used.
  list.add(this);
}

int QNTcmdcmp::compare(QNTcmd* const& a, QNTcmd* const& b) const {
  if (byGroup && a->groupIndex != b->groupIndex) return a->groupIndex - b->groupIndex;
  // A null name sorts like an empty one, as strcasecmp can't take null.
  return strcasecmp(orEmpty(a->name), orEmpty(b->name));
}
