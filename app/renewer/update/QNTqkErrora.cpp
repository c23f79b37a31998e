/*
 * Takes the text and code out of the thrower, so a handler can read both without access to the
 * thrower.
 */
#include "renewer/update/QNTqkErrora.h"

#include "renewer/update/QNTssThrowa.h"

QNTqkErrora::QNTqkErrora(const QNTssThrowa& thrower) : code_(thrower.code()) {
  text_ = static_cast<const QNTastr&>(thrower);
}

QNTqkErrora::QNTqkErrora(const char* text, int32_t code) : code_(code) { text_ = text; }

QNTqkErrora::QNTqkErrora(const QNTqkErrora& other) : code_(other.code_) {
  text_ = static_cast<const QNTastr&>(other.text_);
}
