// A response whose body is a page built with the HTML generator; finishing it takes the
// page and builds the header. Also the error page and the 401 page with its Basic
// challenge. The sent page is the response's own copy, so nothing written to the
// generator afterwards can change it.
#pragma once

#include <string>

#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/http/QNThttpResponse.h"

class QNThttpRhtml : public QNThttpResponse, public QNThtmlGen {
 public:
  explicit QNThttpRhtml(int initialCapacity) : QNThtmlGen(initialCapacity) {}

  // Once only: takes the page and builds the header with that status.
  void finish(int statusIndex);
  bool errorPage(int statusIndex, const char* message);
  bool authPage(const char* realm);
  bool isFinished() const { return finished_; }
  const std::string& page() const { return page_; }

 protected:
  const uint8_t* bodyNext(int32_t& count) override;
  void bodyConsume(int32_t n) override;

 private:
  bool takePage();

  std::string page_;
  size_t sent_ = 0;
  bool finished_ = false;
};
