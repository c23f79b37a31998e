/*
 * Records each name the base class creates, so that one call can delete the batch.
 */
#include "QNFTlib/files/QNTnumberedNames.h"

#include <unistd.h>

#include "platform/board/Board.h"

const char* QNTnumberedNames::next() {
  const char* name = QNTnumberedName::next();
  if (name != nullptr) names_.emplace_back(name);
  return name;
}

void QNTnumberedNames::removeAll() {
  // A failed deletion is ignored and its name forgotten too.
  for (const std::string& name : names_) unlink(platform::unitPath(name).c_str());
  names_.clear();
}
