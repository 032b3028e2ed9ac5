// Writing the list out: the whole text into VESTORN.$$$, then that file put
// in VESTORN.LST's place. DOS's rename does not replace an existing file, so
// the old list is deleted first: between the two steps only VESTORN.$$$
// holds the list.
#pragma once

#include "dupelist/dupe_list.h"

FileFailure WriteListFile(const DupeList& list);
