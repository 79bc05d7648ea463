// The recorders of the Win32 side: none yet, since this build does not
// rewrite a DLL's import address table (platform/ImportPatchWin32.cpp);
// the watch's checks and run say the plug-in's calls are not watched.
#include "watch/WatchRecords.h"

namespace vekWatch::records {

const std::vector<Recorder>& Recorders() {
    static const std::vector<Recorder> none;
    return none;
}

}  // namespace vekWatch::records
