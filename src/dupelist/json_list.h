// The list as one JSON document: the run's settings and end, the areas in use,
// the areas skipped, every line with all of its recorded matches, the tally.
#pragma once

namespace qb {

struct DupeList;
struct RunEnd;
class BlockWriter;

// `end` is null while the run goes on: the document then says so.
void WriteJsonList(const DupeList& list, const RunEnd* end, BlockWriter& out);

}  // namespace qb
