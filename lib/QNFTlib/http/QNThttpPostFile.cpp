#include "QNFTlib/http/QNThttpPostFile.h"

#include "platform/board/Board.h"

QNThttpPostFile::QNThttpPostFile(const QNThttpRequest& request, const char* fileName)
    : QNThttpPostBase(request) {
  open(fileName);
}

QNThttpPostFile::~QNThttpPostFile() {
  closeFile();
  if (removeOnDestroy_ && !fileName_.empty()) std::remove(platform::unitPath(fileName_).c_str());
}

void QNThttpPostFile::closeFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

int QNThttpPostFile::write(const char* data, int length) {
  if (file_ == nullptr) return -1;
  if (data == nullptr) {
    closeFile();
    return 0;
  }
  if (length <= 0) return 0;
  return std::fwrite(data, 1, static_cast<size_t>(length), file_) == static_cast<size_t>(length)
             ? 0
             : -2;
}

int QNThttpPostFile::open(const char* fileName) {
  if (file_ != nullptr) {
    closeFile();
    if (removeOnDestroy_) std::remove(platform::unitPath(fileName_).c_str());
  }
  fileName_.clear();
  if (fileName == nullptr || *fileName == '\0') return 0;
  file_ = std::fopen(platform::unitPath(fileName).c_str(), "wbe");
  if (file_ == nullptr) return -1;
  fileName_ = fileName;
  return 0;
}

void QNThttpPostFile::remove() {
  if (fileName_.empty()) return;
  closeFile();
  std::remove(platform::unitPath(fileName_).c_str());
  fileName_.clear();
}
