// The list as CSV (RFC 4180 quoting, UTF-8, LF line ends): a row for every
// area field of every line of the text list, in list order.
#pragma once

#include <string>
#include <vector>

namespace qb {

struct ListLine;
class BlockWriter;
class TaskTeam;

// `area_names` by area number - 1 (MachineLists::AreaNames). The rows are
// made on `team`'s threads when there is one.
void WriteCsvList(const std::vector<ListLine>& lines, const std::vector<std::string>& area_names,
                  TaskTeam* team, BlockWriter& out);

}  // namespace qb
