/*
 * Runs one update hook for both cases, changing the record found or making a new one for the
 * printer to own.
 */
#include "QNFTlib/print/QNTmodifierUser.h"

#include "QNFTlib/print/QNTmodifierUserData.h"
#include "QNFTlib/print/QNTprint.h"

void QNTmodifierUser::apply(QNTprint& p) const {
  const void* kind = id();
  if (QNTmodifierUserData* found = p.findUserData(kind)) {
    update(found);
    return;
  }
  // A null result attaches nothing.
  if (QNTmodifierUserData* created = update(nullptr)) p.attachUserData(created, kind);
}
