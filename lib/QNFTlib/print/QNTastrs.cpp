/*
 * Joins the two bases: the printer's output device appends to this object's own string part.
 */
#include "QNFTlib/print/QNTastrs.h"

QNTastrs::QNTastrs() : device_(static_cast<QNTastr*>(this)) { setOutput(&device_); }
