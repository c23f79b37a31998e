// An upload target that writes a part's content to a file, which it deletes again
// unless the application clears removeOnDestroy. Not a file copier: the content comes
// only from the request.
#pragma once

#include <cstdio>
#include <string>

#include "QNFTlib/http/QNThttpPostBase.h"

class QNThttpPostFile : public QNThttpPostBase {
 public:
  // A null or empty file name leaves the target without file (its writes fail).
  QNThttpPostFile(const QNThttpRequest& request, const char* fileName);
  ~QNThttpPostFile() override;

  // -1 without an open file, -2 on a short write; a null block closes the file.
  int write(const char* data, int length) override;
  // Closes (and, while removeOnDestroy is set, deletes) an open file first. A null
  // name: 0. -1 when the new file cannot be created.
  int open(const char* fileName);
  // The same, but the file must be new: -1 when a file or link is already at the name
  // (it is left as it is and never written through).
  int create(const char* fileName);
  // Closes the file and deletes it from disk.
  void remove();

  void setRemoveOnDestroy(bool on) { removeOnDestroy_ = on; }
  bool removeOnDestroy() const { return removeOnDestroy_; }
  const std::string& fileName() const { return fileName_; }

 private:
  void closeFile();
  int openFile(const char* fileName, bool exclusive);

  std::FILE* file_ = nullptr;
  std::string fileName_;
  bool removeOnDestroy_ = true;
};
