// Atomic replacement of VESTORN.LST: the lines go to a fresh VESTORN.$$$,
// which is synced and renamed over the list, so a reader or a crash sees
// either the previous complete list or the new one, never a part.
#pragma once

#include <string>
#include <vector>

namespace qb {

class FileOps;

// Writes `lines`, each followed by CR LF, as `directory`/VESTORN.LST. A
// failure ends the run through FailFileOperation and leaves the previous list
// and no VESTORN.$$$ behind.
void ReplaceListFile(FileOps& files, const std::string& directory, const std::vector<std::string>& lines);

}  // namespace qb
