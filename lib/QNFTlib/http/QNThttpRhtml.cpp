/*
 * Turns the HTML generated so far into a response body. takePage() copies the generator's text
 * once, the header gets its length from that copy, and bodyNext() and bodyConsume() walk through
 * it with sent_.
 */
#include "QNFTlib/http/QNThttpRhtml.h"

namespace {
constexpr int kStatusAuthorization = 17;
}

bool QNThttpRhtml::takePage() {
  if (finished_) return false;
  const char* page = text();
  if (page == nullptr) return false;
  page_.assign(page, static_cast<size_t>(textLength()));
  finished_ = true;
  return true;
}

void QNThttpRhtml::finish(int statusIndex) {
  if (takePage()) setHeader(statusIndex, kMimeHtml, static_cast<int64_t>(page_.size()), nullptr);
}

bool QNThttpRhtml::errorPage(int statusIndex, const char* message) {
  const bool written = QNThtmlGen::errorPage(statusText(statusIndex), message);
  finish(statusIndex);
  return written;
}

bool QNThttpRhtml::authPage(const char* realm) {
  if (!QNThtmlGen::errorPage(statusText(kStatusAuthorization), realm)) return false;
  if (!takePage()) return false;
  // A realm that the header refuses gives false here, although the page is already taken.
  return setAuthHeader(realm, kMimeHtml, static_cast<int64_t>(page_.size())) > 0;
}

const uint8_t* QNThttpRhtml::bodyNext(int32_t& count) {
  count = static_cast<int32_t>(page_.size() - sent_);
  return count > 0 ? reinterpret_cast<const uint8_t*>(page_.data() + sent_) : nullptr;
}

void QNThttpRhtml::bodyConsume(int32_t n) {
  const size_t left = page_.size() - sent_;
  // A negative n turns into a huge size_t and so ends the body.
  sent_ += static_cast<size_t>(n) > left ? left : static_cast<size_t>(n);
}
