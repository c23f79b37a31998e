// The integer instance of the library's sorter: QNTquicksort<int> with its fixed-seed
// pre-shuffle, compiled once here, and the ascending or descending integer order.
// Not a different algorithm: the instance is the template of QNTquicksort.h.
#pragma once

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/sorting/QNTcompareRelop2.h"

extern template class QNTquicksort<int>;
extern template class QNTcompareRelop2<int>;

// Sorts the table in place, ascending or descending.
void QNFsortInts(QNTvector<int>& table, bool ascending);
