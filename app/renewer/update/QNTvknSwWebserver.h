// The updater's status page: an HTTP server that answers every request, whatever its
// URL, with the table of the update's steps and their states ("NN % complete" in the
// last row while the image is written). While the list asks for it the page reloads
// itself. A url-encoded form is read and answered with the page; any other body (an
// upload) gets no answer and its connection closes. The stop receiver of the server's
// loop lives here too, so it goes before the connections.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/http/QNThttpServer.h"
#include "renewer/update/QNTselTerminator.h"

class QNThtmlGen;
class QNTvknSwState;

class QNTvknSwWebserver : public QNThttpServer {
 public:
  static constexpr int kPageCapacity = 10240;

  // unitName may be null (shown as "?"); neither text nor the list is owned.
  QNTvknSwWebserver(const char* unitName, const char* productName, QNTvknSwState* steps);

  // The page (never null for a request that reached it).
  QNThttpResponse* getResponse(QNThttpRequest& request) override;
  // The parser of the updater's build reads a form body itself (up to its buffer of
  // 50000 bytes); every upload is refused.
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override;

  QNTselTerminator& terminator() { return terminator_; }
  const char* unitName() const { return unitName_ != nullptr ? unitName_ : "?"; }
  const char* productName() const { return productName_ != nullptr ? productName_ : "?"; }
  QNTvknSwState* steps() const { return steps_; }

  // text with "&", "<", ">" and the double quote written as entities.
  static std::string escaped(const char* text);

 protected:
  // Head and body start; the page reloads after refreshSeconds when that is 1 or more.
  void pageStart(QNThtmlGen& page, int32_t refreshSeconds) const;
  // The frame around the step table, whose cell stays open.
  void pageFrame(QNThtmlGen& page) const;

 private:
  void stepTable(QNThtmlGen& page) const;

  const char* unitName_;
  const char* productName_;
  QNTvknSwState* steps_;
  QNTselTerminator terminator_{-1, true};
};
