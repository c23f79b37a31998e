// The lean variable family over QNTastr, compiled once for the library.
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/lean/QNTsvarLean.h"

QN_SVAR_LEAN_INSTANTIATE(QNTastr)
