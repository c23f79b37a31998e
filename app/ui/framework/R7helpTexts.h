// The help texts of the front panel, keyed by the id of the control that had the focus
// when the help key was pressed: every id without a text shows the text of id 0.
#pragma once

#include "widgets/QNTstringPool.h"

// The pool, filled from the help table the first time it is asked for.
const QNTstringPool& R7helpPool();
// The number of texts in the help table.
int R7helpCount();
