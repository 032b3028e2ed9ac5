// The list as CSV (RFC 4180 quoting, UTF-8, LF line ends): a row for every
// area field of every line of the text list, in list order.
#pragma once

namespace qb {

struct DupeList;
class BlockWriter;

void WriteCsvList(const DupeList& list, BlockWriter& out);

}  // namespace qb
