/*
 * Builds a random BoardPlan in memory from GeneratorOptions; nothing reaches the disk until
 * WriteBoard takes the plan. GenerateBoard first settles which slots are in use, then fills them
 * in slot order, sending some names on to other used areas, and shuffles each index last. One
 * random engine feeds every draw, so adding, dropping or reordering a draw changes the board that
 * a seed gives.
 */
#include "board_plan.h"

#include <algorithm>
#include <iterator>
#include <random>

namespace qb::board {

BoardPlan GenerateBoard(const GeneratorOptions& options) {
  std::mt19937_64 random(options.seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
  auto pick = [&](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  static constexpr const char* kExtensions[] = {".ZIP", ".ARJ", ".LZH", ".TXT",
                                                ".EXE", ".GIF", ".RAR", ".DOC"};
  static constexpr const char* kReadmes[] = {"README.TXT", "FILE_ID.DIZ", "READ.ME"};
  static constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  std::uint64_t serial = 0;
  auto fresh_name = [&]() {
    // A base of up to eight characters that is unique through its serial part.
    std::string base;
    const std::size_t letters = pick(1, 3);
    for (std::size_t i = 0; i < letters; ++i) base += kLetters[pick(0, 25)];
    std::string number = std::to_string(serial++);
    const std::size_t extra = pick(0, 4);
    for (std::size_t i = 0; i < extra && base.size() + number.size() < 8; ++i) {
      // The array ends in a NUL, so sizeof gives 39 and the last usable index is 37.
      base += kLetters[pick(0, sizeof kLetters - 2)];
    }
    return base + number + kExtensions[pick(0, std::size(kExtensions) - 1)];
  };

  BoardPlan plan;
  plan.areas.resize(options.areas);
  std::vector<std::size_t> used;
  for (std::size_t k = 0; k < options.areas; ++k) {
    // About one slot in twenty is unused, but never the first.
    if (k != 0 && chance(0.05)) continue;
    plan.areas[k].name = "AREA " + std::to_string(k + 1);
    used.push_back(k);
  }
  for (std::size_t k : used) {
    AreaPlan& area = plan.areas[k];
    if (chance(0.9)) area.files.push_back(kReadmes[pick(0, std::size(kReadmes) - 1)]);
    // Copies received from earlier areas already count here, while later areas can still push this
    // one past options.names, so the final number of entries is approximate.
    while (area.files.size() < options.names) {
      if (chance(0.01)) {
        area.files.emplace_back();  // an empty entry
        continue;
      }
      std::string name = fresh_name();
      area.files.push_back(name);
      if (used.size() > 1 && chance(options.dupes)) {
        // The cap at the number of other used areas lets the rejection loop below finish: with 3
        // used areas, a draw of 5 becomes 2.
        const std::size_t copies = std::min<std::size_t>(pick(1, 5), used.size() - 1);
        std::vector<std::size_t> others;
        while (others.size() < copies) {
          const std::size_t other = used[pick(0, used.size() - 1)];
          if (other != k && std::find(others.begin(), others.end(), other) == others.end()) {
            others.push_back(other);
          }
        }
        for (std::size_t other : others) plan.areas[other].files.push_back(name);
      }
    }
  }
  // Copies land in other areas in the order they were made; shuffle each index
  // so that they are not all at its end.
  for (std::size_t k : used) std::shuffle(plan.areas[k].files.begin(), plan.areas[k].files.end(), random);
  return plan;
}

// Sets flags only, so it has to run after the areas exist and before WriteBoard, which applies
// them.
void StoreInLowerCase(BoardPlan& plan) {
  plan.config.lower_case_name = plan.files_ra.lower_case_name = plan.lower_case_idx_dir = true;
  for (AreaPlan& area : plan.areas) area.index.lower_case_name = true;
}

}  // namespace qb::board
