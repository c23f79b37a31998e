// The whole JSON library of the web process: the node tree, the text escaping, the
// writer and the parser with their file forms.
#pragma once

#include "app/html/jzon/Array.h"
#include "app/html/jzon/FileReader.h"
#include "app/html/jzon/Node.h"
#include "app/html/jzon/Object.h"
#include "app/html/jzon/Parser.h"
#include "app/html/jzon/TextEscape.h"
#include "app/html/jzon/Value.h"
#include "app/html/jzon/Writer.h"
