// A response whose body is text printed into it with the print operators. The text is
// frozen when the header is built: what is printed afterwards is not sent. Not for large
// bodies: the whole text is held in memory.
#pragma once

#include "QNFTlib/http/QNTastrdev.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/print/QNTprint.h"

class QNThttpRstring : public QNThttpResponse, public QNTprint {
 public:
  QNThttpRstring();

  // Note the order: MIME index first, status index second.
  void setHeader(int mimeIndex, int statusIndex);
  void freeze();
  // False once frozen.
  bool clearText();
  const QNTastrdev& body() const { return text_; }

 protected:
  const uint8_t* bodyNext(int32_t& count) override;
  void bodyConsume(int32_t n) override;

 private:
  QNTastrdev text_;
  const char* sendNext_ = nullptr;
  int32_t sendLeft_ = 0;
  bool frozen_ = false;
};
