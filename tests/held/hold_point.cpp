// The hold points of quellbrand-held, the program as the end-to-end tests run
// it when they need it in a given phase. Each point is counted: "area-3" is
// the third time an area's label is drawn, "replace-VESTORN.LST-2" the second
// replacement of the list. With QUELLBRAND_HOLD_DIR naming a directory, a run
// that comes to a point while a file of its name stands there creates
// "<name>.held" beside it and waits until the test removes the first file;
// when the file says "key", also until a key, the break key or a signal
// waits for the run. Signals are taken as ever meanwhile; those the run acts
// on at its next poll are acted on once it goes on.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "platform/hold_point.h"

namespace qb {

void HoldPoint(std::string_view point, std::string_view subject, WhileHeld while_held, void* context) {
  static const char* const directory = std::getenv("QUELLBRAND_HOLD_DIR");
  if (directory == nullptr || *directory == '\0') return;
  std::string name(point);
  if (!subject.empty()) name.append("-").append(subject);
  static std::map<std::string, unsigned long> reached;
  name += "-" + std::to_string(++reached[name]);
  const std::filesystem::path hold = std::filesystem::path(directory) / name;
  std::error_code error;
  if (!std::filesystem::exists(hold, error)) return;
  std::string until;
  std::getline(std::ifstream(hold), until);
  std::ofstream(hold.string() + ".held").close();
  while (std::filesystem::exists(hold, error)) {
    const bool waiting = while_held != nullptr && while_held(context);
    if (waiting && until == "key") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace qb
