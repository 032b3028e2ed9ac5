// The state of one run. main creates it and passes it by reference; nothing
// passes between the stages of a run but this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dupelist/dupe_list.h"
#include "dupelist/machine_lists.h"
#include "radata/host_path.h"

namespace qb {

class FileOps;
class ScreenPlatform;

struct RunState {
  std::uint16_t SingleArea = 0;
  bool IgnoreExtensions = false;
  std::int64_t DupCount = 0;  // 64 bits: a hostile board can pass 2^31 matches
  // A "Cannot Open " line was written: even a run that went on past a skipped
  // area then ends with kCannotOpenStatus.
  bool CannotOpenReported = false;
  std::string RaPath;
  std::string IdxPath;
  DupeList List;

  // Set by the long options; none of them changes an output when left out.
  bool IgnoreCase = false;                   // names compared without regard to ASCII case
  std::vector<std::string> ExcludePatterns;  // names treated as empty entries
  std::vector<std::uint32_t> SkipAreas;      // ascending; treated as unused slots
  MachineLists Machine;                      // the JSON and CSV forms of the list

  // Host services, supplied by main or by a test.
  FileOps* Files = nullptr;
  ScreenPlatform* Platform = nullptr;
  const char* const* Environment = nullptr;
  std::string ListDirectory = ".";  // where the list is written
  std::string ListName = std::string(kListFileName);
  std::string ListTempName = std::string(kTempFileName);
  // What the run is doing, for the report line when memory runs out.
  std::string_view Doing = "starting";
  PathResolver Paths;
};

}  // namespace qb
