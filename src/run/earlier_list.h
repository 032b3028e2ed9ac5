// Reading the JSON list of an earlier run (--since) for the names it listed.
#pragma once

#include <string>
#include <string_view>

namespace qb {

class EarlierNames;

// Takes the names of the "duplicates" of `document`, a JSON list that this
// program wrote, in order. Only the names are kept, so memory grows with
// them, not with the matches the document records. Gives the reason when
// `document` is not such a list, else an empty text.
std::string ReadEarlierList(std::string_view document, EarlierNames& names);

}  // namespace qb
