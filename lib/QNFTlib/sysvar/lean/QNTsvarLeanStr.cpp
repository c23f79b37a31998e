// The lean variable family over QNTstr, compiled once for the library.
#include "QNFTlib/sysvar/lean/QNTsvarLeanStr.h"

QN_SVAR_LEAN_INSTANTIATE(QNTstr)
