// The lean system-variable family over the older string class, for the processes
// written against it (shell, call engine): leanstr::QNTsvarManager, leanstr::QNTsvarString,
// leanstr::QNTsvarItem and the rest, with QNTstr values and texts. Behaviour, codes and
// wire items are those of the QNTastr instance (namespace lean).
#pragma once

#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/sysvar/lean/QNTsvarLean.h"

namespace lean::tmpl {

// QNTstr names its text cstr(); a text read from a message holds no NUL, and an empty
// one is the null string.
template <>
struct QNTsvarText<QNTstr> {
  static const char* chars(const QNTstr& s) { return s.cstr(); }
  static int length(const QNTstr& s) { return s.length(); }
  static void assign(QNTstr& s, const char* p, int n) { s = QNTstr(p, n); }
};

}  // namespace lean::tmpl

namespace leanstr {
QN_SVAR_LEAN_FAMILY(QNTstr)
}  // namespace leanstr
