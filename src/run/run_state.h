// The state of one run. main creates it and passes it by reference; nothing
// passes between the stages of a run but this.
#pragma once

#include <cstdint>
#include <string>

#include "dupelist/dupe_list.h"
#include "radata/host_path.h"

namespace qb {

class FileOps;
class ScreenPlatform;

struct RunState {
  std::uint16_t SingleArea = 0;
  bool IgnoreExtensions = false;
  std::int32_t DupCount = 0;
  // A "Cannot Open " line was written: even a run that went on past a skipped
  // area then ends with kCannotOpenStatus.
  bool CannotOpenReported = false;
  std::string RaPath;
  std::string IdxPath;
  DupeList List;

  // Host services, supplied by main or by a test.
  FileOps* Files = nullptr;
  ScreenPlatform* Platform = nullptr;
  const char* const* Environment = nullptr;
  std::string ListDirectory = ".";  // where VESTORN.LST is written
  PathResolver Paths;
};

}  // namespace qb
