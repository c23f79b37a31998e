/*
 * Each way of throwing here builds a QNTqkErrora from this object, so text and code must be set
 * before the throw.
 */
#include "renewer/update/QNTssThrowa.h"

#include "renewer/update/QNTqkErrora.h"

QNTssThrowa::QNTssThrowa(const char* text, int32_t code) : code_(code) { *this << text; }

int QNTssThrowa::flush(bool) { throw QNTqkErrora(*this); }

void QNTssThrowa::throwCode(int32_t code) {
  code_ = code;
  throw QNTqkErrora(*this);
}

void QNTssThrowa::throwText(const char* text, int32_t code) {
  *this = text;
  throwCode(code);
}
