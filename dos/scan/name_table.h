// The names of one comparison area, by their form for matching, each with
// the number of its entries: one lookup gives every match of an entry with
// the area at once. It lives in the step room of far memory and is made anew
// for every comparison area. Its size has no fixed limit; an index too large
// for the memory left ends the run with code 203.
#pragma once

#include "runtime/bytes.h"
#include "runtime/types.h"

// Reads area `area`'s index into the table; false when the step room cannot
// hold it (the caller may make room and load it again).
// An index that cannot be opened gives its "Cannot Open " line and ends the
// run with kCannotOpenStatus.
bool LoadNameTable(u32 area, bool ignore_extensions);
// False when no name of the loaded area has a form for matching with this
// hash; true when one may have.
bool TableMayHold(u32 hash);
// The entries of the loaded area whose form for matching is `comparable`.
u32 TableCount(Bytes comparable, u32 hash);

// The name's form for matching.
Bytes ComparableName(Bytes name, bool ignore_extensions);
