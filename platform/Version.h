// The program's version, as the build declares it (the project's version in CMake), for
// --version, the About box and the reports.
#pragma once

// "1.19.3.0"
const char* QuorvaneVersion();
