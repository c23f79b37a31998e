/*
 * Compiles the integer sorter and its order here and sorts integer tables with them.
 */
#include "QNFTlib/sorting/QNTintSort.h"

template class QNTquicksort<int>;
template class QNTcompareRelop2<int>;

void QNFsortInts(QNTvector<int>& table, bool ascending) {
  const QNTquicksort<int> sorter;
  const QNTcompareRelop2<int> order(ascending);
  table.sort(sorter, order);
}
