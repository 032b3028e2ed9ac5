// The state of one run. main creates it and passes it by reference; nothing
// passes between the stages of a run but this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dupelist/dupe_list.h"
#include "radata/host_path.h"

namespace qb {

class FileOps;
class ScreenPlatform;

struct RunState {
  std::uint16_t SingleArea = 0;
  bool IgnoreExtensions = false;
  std::int64_t DupCount = 0;  // 64 bits: a hostile board can pass 2^31 matches
  std::string RaPath;
  std::string IdxPath;
  DupeList List;

  // Host services, supplied by main or by a test.
  FileOps* Files = nullptr;
  ScreenPlatform* Platform = nullptr;
  const char* const* Environment = nullptr;
  std::string ListDirectory = ".";  // where VESTORN.LST is written
  // What the run is doing, for the report line when memory runs out.
  std::string_view Doing = "starting";
  PathResolver Paths;
};

}  // namespace qb
