// A web-process text variable whose text from a form is cut to 16 characters (the
// Tessline source and destination names). Values from the hub are taken as they come.
#pragma once

#include "QNFTlib/sysvar/QNTsvarString.h"

class QNTvarStr16 : public QNTsvarString {
 public:
  static constexpr int kMaxLength = 16;

  using QNTsvarString::QNTsvarString;

  // Keeps the first 16 characters (a shorter text whole) through the agent
  // protocol; always 1.
  int setText(const QNTastrc& text) override;
};
