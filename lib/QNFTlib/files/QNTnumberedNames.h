// Numbered names that are remembered so that every file produced can be deleted at
// once (a batch of scratch files of one job). Not for names that must outlive the
// object's owner's clean-up: removeAll deletes them all.
#pragma once

#include <string>
#include <vector>

#include "QNFTlib/files/QNTnumberedName.h"

class QNTnumberedNames : public QNTnumberedName {
 public:
  // As QNTnumberedName, also remembering the name (nextFile goes through it too).
  const char* next() override;
  // Deletes every remembered file and forgets the names.
  void removeAll();

  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};
