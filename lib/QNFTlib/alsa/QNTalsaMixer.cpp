/*
 * Opens a card's simple mixer in the order libasound needs: open, attach the card, register the
 * simple-element class, load the elements. The handle is stored after the last step has succeeded,
 * so a non-null handle_ means a loaded mixer, and listing depends on it.
 */
#include "QNFTlib/alsa/QNTalsaMixer.h"

#include "QNFTlib/alsa/QNTalsaErrors.h"

namespace E = QNNalsaError;

QNTalsaMixer::~QNTalsaMixer() { close(); }

int QNTalsaMixer::open(const char* card) {
  if (card == nullptr || card[0] == '\0') return E::kEmptyName;
  // The old mixer goes first, so a failed open leaves this object closed.
  close();
  card_ = "";
  QNTalsaSimple::Mixer m = nullptr;
  if (alsa_->open(&m) < 0 || m == nullptr) return E::kOpenFailed;
  int error = 0;
  if (alsa_->attach(m, card) < 0)
    error = E::kAttachFailed;
  else if (alsa_->selemRegister(m) < 0)
    error = E::kRegisterFailed;
  else if (alsa_->load(m) < 0)
    error = E::kLoadFailed;
  if (error != 0) {
    // m is not in handle_ yet, so close() would not release it.
    alsa_->close(m);
    return error;
  }
  card_ = card;
  handle_ = m;
  return 0;
}

void QNTalsaMixer::close() {
  if (handle_ == nullptr) return;
  alsa_->free(handle_);
  alsa_->close(handle_);
  handle_ = nullptr;
  card_ = "";
}

int QNTalsaMixer::elementNames(std::vector<std::string>& names) {
  names.clear();
  if (handle_ == nullptr) return E::kNotBound;
  for (QNTalsaSimple::Elem e = alsa_->first(handle_); e != nullptr; e = alsa_->next(e)) {
    std::string n = alsa_->name(e);
    // Names gathered before the unnamed element stay in names.
    if (n.empty()) return E::kUnnamedElement;
    names.push_back(n);
  }
  return 0;
}

std::string QNTalsaMixer::channelName(int channel) {
  if (channel < 0) return "";
  std::string n = alsa_->channelName(channel);
  // libasound answers "?" for a channel it does not know.
  return n == "?" ? "" : n;
}

int QNTalsaMixer::openAlternative(const char* first, const char* second) {
  return first == nullptr || second == nullptr ? E::kEmptyName : -1;
}
