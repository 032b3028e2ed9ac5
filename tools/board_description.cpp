/*
 * Turns a board description into a BoardPlan, one line at a time. Areas are appended in order, and
 * files, empty slots and index damage go to the area added last, so the order of lines matters.
 * The first error throws with its line number and no plan is returned.
 */
#include "board_plan.h"

#include <sstream>
#include <stdexcept>

namespace qb::board {

// The description format (tools/README.md): one directive a line, '#' starts a
// comment line.
BoardPlan ParseBoardDescription(const std::string& text) {
  BoardPlan plan;
  std::istringstream lines(text);
  std::string line;
  int line_number = 0;
  // Has to throw: the callers carry on as if the check had passed. The line number is captured by
  // reference, so the message names the current line.
  auto fail = [&](const std::string& why) -> void {
    throw std::runtime_error("line " + std::to_string(line_number) + ": " + why);
  };
  // An empty name marks an unused slot, so a file right after "unused" is refused. The reference
  // holds only until the area list grows.
  auto last_area = [&]() -> AreaPlan& {
    if (plan.areas.empty() || plan.areas.back().name.empty()) fail("no area to add this to");
    return plan.areas.back();
  };
  // Nine digits at most, so the value fits even a 32-bit unsigned long and std::stoul cannot
  // throw.
  auto parse_number = [&](const std::string& word) -> std::size_t {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9) {
      fail("expected a number, got \"" + word + "\"");
    }
    return std::stoul(word);
  };
  // Reads to the end of the line, so kinds combine, as in "lower cut 10".
  auto parse_damage = [&](std::istringstream& words) -> Damage {
    Damage damage;
    std::string word;
    bool any = false;
    while (words >> word) {
      any = true;
      if (word == "missing") {
        damage.missing = true;
      } else if (word == "lower") {
        damage.lower_case_name = true;
      } else if (word == "cut" || word == "extra") {
        std::string count;
        if (!(words >> count)) fail("\"" + word + "\" needs a byte count");
        (word == "cut" ? damage.cut : damage.extra) = parse_number(count);
      } else {
        fail("unknown damage \"" + word + "\"");
      }
    }
    if (!any) fail("damage needs missing, lower, cut N or extra N");
    return damage;
  };

  while (std::getline(lines, line)) {
    ++line_number;
    // std::getline removes only the line feed, so a CRLF file leaves this behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    std::string rest;
    std::getline(words >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();

    if (keyword == "database") {
      plan.file_database_path = rest;
      plan.file_database_path_given = true;
    } else if (keyword == "area") {
      std::istringstream parts(rest);
      std::string first;
      parts >> first;
      if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t slot = parse_number(first);
        // Slots count from 1. After two areas, "area 5 Games" grows the list to four and appends
        // the fifth. Slot 0 is refused here too, so slot - 1 cannot wrap.
        if (slot <= plan.areas.size()) fail("area " + first + " is not after the areas before it");
        plan.areas.resize(slot - 1);  // the slots skipped are unused
        std::getline(parts >> std::ws, rest);
      }
      if (rest.empty()) fail("an area needs a name");
      plan.areas.push_back(Area(rest));
    } else if (keyword == "unused") {
      const std::size_t count = rest.empty() ? 1 : parse_number(rest);
      plan.areas.resize(plan.areas.size() + count);
    } else if (keyword == "file" || keyword == "files") {
      AreaPlan& area = last_area();
      std::istringstream names(rest);
      std::string name;
      bool any = false;
      while (names >> name) {
        // A dash keeps a place in the file list with an empty name, so later files keep their
        // positions.
        area.files.push_back(name == "-" ? std::string() : name);
        any = true;
      }
      if (!any) fail("\"file\" needs at least one name");
    } else if (keyword == "empty") {
      AreaPlan& area = last_area();
      area.files.resize(area.files.size() + (rest.empty() ? 1 : parse_number(rest)));
    } else if (keyword == "damage") {
      std::istringstream parts(rest);
      std::string target;
      parts >> target;
      if (target == "config") {
        // Replaces the earlier damage to the same target as a whole; two lines do not add up.
        plan.config = parse_damage(parts);
      } else if (target == "files") {
        plan.files_ra = parse_damage(parts);
      } else if (target == "index") {
        Damage damage = parse_damage(parts);
        last_area().index = damage;
      } else {
        fail("damage applies to config, files or index, not \"" + target + "\"");
      }
    } else if (keyword == "lower-case-idx-dir") {
      plan.lower_case_idx_dir = true;
    } else {
      fail("unknown directive \"" + keyword + "\"");
    }
  }
  return plan;
}

}  // namespace qb::board
