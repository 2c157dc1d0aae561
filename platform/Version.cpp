#include "platform/Version.h"

// QUORVANE_VERSION comes from the build, for this file alone, so that a new version
// recompiles nothing else.
const char* QuorvaneVersion()
{
    return QUORVANE_VERSION;
}
