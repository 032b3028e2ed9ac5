// Reading the JSON list of an earlier run (--since): the names to compare
// this run's list with, or why there are none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dupelist/earlier_names.h"

namespace qb {

// What an earlier run's JSON list holds for --since.
struct EarlierDocument {
  EarlierNames listed;    // the names of its "duplicates", in order
  bool complete = false;  // "complete": true
  bool skipped = false;   // its "skipped" names an area
  bool has_baseline = false;
  EarlierNames baseline;  // its "baseline": the names a run that was not whole carried on
};

// Takes the names of `document`, a JSON list that this program wrote. Only
// the names are kept, so memory grows with them, not with the matches the
// document records. Gives the reason when `document` is not such a list,
// else an empty text.
std::string ReadEarlierList(std::string_view document, EarlierDocument& earlier);

// What --since compares with: the names of the earlier list when it was
// whole (its run finished and read every area it was to scan), else the
// baseline it carries; none, with the line that says why.
struct SinceList {
  std::string path;  // as given; empty: no --since
  std::shared_ptr<const EarlierNames> names;
  std::string nothing;  // when there are no names: why
};
SinceList CompareWith(std::string path, EarlierDocument&& earlier);
// --since names a file that does not exist: the first night.
SinceList FirstNight(std::string path);

// The line that stands instead of the new and gone names when this run is not
// compared: there are no earlier names, or this run's list is not whole.
// Empty when the run is compared, and without --since.
std::string NoComparisonLine(const SinceList& since, bool finished, bool read_every_area);

}  // namespace qb
