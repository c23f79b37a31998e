/*
 * Both functions look an id up in the web table; webVar needs it there, webNumber answers 0
 * otherwise.
 */
#include "html/server/SetupValues.h"

#include <cstdlib>

#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "app/common/WebSysvarTable.h"

const QNTsvarBase& webVar(int32_t id) { return *webSysvar(id); }

int64_t webNumber(int32_t id) {
  const QNTsvarBase* variable = webSysvar(id);
  return variable != nullptr ? std::strtoll(variable->getText().text(), nullptr, 10) : 0;
}
