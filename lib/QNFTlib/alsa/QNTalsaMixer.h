// An open ALSA simple mixer of one card. Not an audio stream: volumes and switches only.
// The calls go through a QNTalsaSimple (libasound unless a test gives another).
#pragma once

#include <string>
#include <vector>

#include "QNFTlib/alsa/QNTalsaSimple.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTalsaMixer {
 public:
  explicit QNTalsaMixer(QNTalsaSimple& alsa = QNTalsaSimple::real()) : alsa_(&alsa) {}
  virtual ~QNTalsaMixer();
  QNTalsaMixer(const QNTalsaMixer&) = delete;
  QNTalsaMixer& operator=(const QNTalsaMixer&) = delete;

  // 0, or an error of QNTalsaErrors.h.
  int open(const char* card);
  void close();
  int elementNames(std::vector<std::string>& names);
  std::string channelName(int channel);
  static int openAlternative(const char* first, const char* second);

  QNTalsaSimple::Mixer handle() const { return handle_; }
  QNTalsaSimple& alsa() const { return *alsa_; }
  const QNTastr& cardName() const { return card_; }

 private:
  QNTalsaSimple* alsa_;
  QNTastr card_;
  QNTalsaSimple::Mixer handle_ = nullptr;
};
