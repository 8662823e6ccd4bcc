// Opening text files by name in the two ways the program needs.
#pragma once

#include "runtime/text.h"
#include "runtime/textfile.h"

// Binds F to FN and opens it for reading; a failure is reported as false and
// leaves the I/O result at 0.
bool OlvasasraNyit(rt::TextFile& F, rt::Text FN);

// Binds F to FN and opens it for writing (created or emptied); a failure is
// an error stop with its code.
void IrasraNyitMindenkeppen(rt::TextFile& F, rt::Text FN);
