/*
 * Collects area names, skipped areas and unread areas for the JSON and CSV forms, keeping nothing
 * when neither is asked for.
 */
#include "dupelist/machine_lists.h"

#include <utility>

namespace qb {

void NoteArea(MachineLists& lists, std::uint32_t number, std::string_view name) {
  // Numbers start at 1; 0 would wrap the index below.
  if (!lists.Enabled() || number == 0) return;
  // Only ever grows: area 5 noted first makes five slots, 1 to 4 empty until noted.
  if (lists.AreaNames.size() < number) lists.AreaNames.resize(number);
  lists.AreaNames[number - 1] = std::string(name);
}

void NoteSkippedArea(MachineLists& lists, std::uint32_t number, std::string path) {
  if (lists.Enabled()) lists.Skipped.push_back({number, std::move(path)});
}

void NoteUnreadArea(MachineLists& lists, std::uint32_t number, std::string path, std::string reason) {
  if (lists.Enabled()) lists.NotRead.push_back({number, std::move(path), std::move(reason)});
}

}  // namespace qb
