// A manipulator that keeps its state in the printer: applying it finds the printer's
// record of its kind (by id()) and updates it, or creates and attaches one. Not for
// stateless format changes: QNTmodifier0 to QNTmodifier2.
#pragma once

#include "QNFTlib/print/QNTmodifier.h"

class QNTmodifierUserData;

class QNTmodifierUser : public QNTmodifier {
 public:
  void apply(QNTprint& p) const override;

  // Identity of the kind: the address of one static object.
  virtual const void* id() const = 0;
  // Given null, creates the record; changes it and returns it.
  virtual QNTmodifierUserData* update(QNTmodifierUserData* existing) const = 0;
};
