// The settings of one run: what the command line asks for and where the
// outputs go. main fills it; RunProgram hands each stage the part it reads.
#pragma once

#include <memory>

#include "board/scan_run.h"
#include "dupelist/list_writer.h"
#include "dupelist/machine_lists.h"
#include "radata/host_path.h"
#include "run/earlier_list.h"

namespace qb {

struct RunState {
  ScanSettings Scan;                          // /S, /NOEXT, --ignore-case, --exclude, --skip-area
  const char* const* Environment = nullptr;   // RA, QUELLBRAND_DRIVE_X, QUELLBRAND_THREADS
  OutputFile ListFile = ListOutputFile(".");  // VESTORN.LST, or what --list names
  MachineOutput Json;                         // --json
  MachineOutput Csv;                          // --csv
  DriveTable Drives;                          // --drive over --dosbox-conf; QUELLBRAND_DRIVE_X fills the rest
  bool Summary = false;                       // --summary
  SinceList Earlier;                          // --since
};

}  // namespace qb
