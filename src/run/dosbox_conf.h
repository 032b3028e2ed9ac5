// The drive mappings of a DOSBox or DOSBox-X configuration file, so that a
// board run inside the emulator is read from the directories its drives are
// mounted on.
#pragma once

#include <string_view>

#include "radata/host_path.h"

namespace qb {

// The `mount` lines of the [autoexec] section of configuration `text`:
// "mount c /srv/dos/c", "MOUNT C \"/srv/dos/my c\"", "@mount d ~/dos -t dir",
// options before or after the path, on Windows its paths Windows' own
// ("mount c D:\DOSBox\C"). A relative path lies below `directory`
// (the file's own; empty: the current one), and "~" stands for `home`. Lines
// that give no directory to read (imgmount, mount -u, overlays, CD-ROM
// images) are passed over, and so is a later mount of a drive already
// mounted, which the emulator refuses too.
DriveTable DosboxMounts(std::string_view text, std::string_view directory, std::string_view home);

}  // namespace qb
