#include "QNFTlib/strings/QNTcharTable.h"
