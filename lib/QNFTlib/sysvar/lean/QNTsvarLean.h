// The lean system-variable family under its usual class names, for one string type.
//
//   namespace lean { QN_SVAR_LEAN_FAMILY(QNTastr) }
//
// gives lean::QNTsvarManager, lean::QNTsvarSlong, ... over QNTastr. A process on
// another string class adds its own instance the same way, in a namespace of its own
// (and QN_SVAR_LEAN_INSTANTIATE(itsString) in one source file of the library).
#pragma once

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/lean/QNTsvarBase.h"
#include "QNFTlib/sysvar/lean/QNTsvarBlock.h"
#include "QNFTlib/sysvar/lean/QNTsvarItem.h"
#include "QNFTlib/sysvar/lean/QNTsvarManager.h"
#include "QNFTlib/sysvar/lean/QNTsvarString.h"
#include "QNFTlib/sysvar/lean/QNTsvarWord.h"
#include "QNFTlib/sysvar/lean/QNTsvarfBlock.h"
#include "QNFTlib/sysvar/lean/QNTsvarfString.h"
#include "QNFTlib/sysvar/lean/QNTsvarfWord.h"

#define QN_SVAR_LEAN_FAMILY(Str)                            \
  using QNTsvarManager = ::lean::tmpl::QNTsvarManager<Str>; \
  using QNTsvarBase = ::lean::tmpl::QNTsvarBase<Str>;       \
  using QNTsvarSlong = ::lean::tmpl::QNTsvarSlong<Str>;     \
  using QNTsvarUlong = ::lean::tmpl::QNTsvarUlong<Str>;     \
  using QNTsvarString = ::lean::tmpl::QNTsvarString<Str>;   \
  using QNTsvarBlock = ::lean::tmpl::QNTsvarBlock<Str>;     \
  using QNTsvarfSlong = ::lean::tmpl::QNTsvarfSlong<Str>;   \
  using QNTsvarfUlong = ::lean::tmpl::QNTsvarfUlong<Str>;   \
  using QNTsvarfString = ::lean::tmpl::QNTsvarfString<Str>; \
  using QNTsvarfBlock = ::lean::tmpl::QNTsvarfBlock<Str>;   \
  using QNTsvarItem = ::lean::tmpl::QNTsvarItem<Str>;       \
  using ::lean::tmpl::kTypeSigned;                          \
  using ::lean::tmpl::kTypeUnsigned;                        \
  using ::lean::tmpl::kTypeString;                          \
  using ::lean::tmpl::kTypeBlock;

// Compiles every member of the family for one string type.
#define QN_SVAR_LEAN_INSTANTIATE(Str)               \
  template class ::lean::tmpl::QNTsvarManager<Str>; \
  template class ::lean::tmpl::QNTsvarSlong<Str>;   \
  template class ::lean::tmpl::QNTsvarUlong<Str>;   \
  template class ::lean::tmpl::QNTsvarString<Str>;  \
  template class ::lean::tmpl::QNTsvarBlock<Str>;   \
  template class ::lean::tmpl::QNTsvarItem<Str>;

namespace lean {
QN_SVAR_LEAN_FAMILY(QNTastr)
}  // namespace lean
