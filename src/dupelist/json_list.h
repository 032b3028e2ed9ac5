// The list as one JSON document: the run's settings and end, the areas in use,
// the areas skipped, every line with all of its recorded matches, the tally.
#pragma once

#include <cstdint>
#include <vector>

namespace qb {

struct ListLine;
struct MachineLists;
struct RunEnd;
class BlockWriter;
class TaskTeam;

// `lines` and `tally` are the text list's; `lists` gives the settings, the
// areas and the matches of each line. `end` is null while the run goes on:
// the document then says so. The lines' text is made on `team`'s threads
// when there is one.
void WriteJsonList(const MachineLists& lists, const std::vector<ListLine>& lines, std::int64_t tally,
                   const RunEnd* end, TaskTeam* team, BlockWriter& out);

}  // namespace qb
