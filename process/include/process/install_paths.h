// Where the program's own files are once installed, found from its executable so that an installed
// copy works from any folder and wherever it was installed to.
#pragma once

#include <string>

// The folder of the running executable; "" when it cannot be told.
std::string ExecutableDirectory();

// The installed data folder (the driver file) and the folder of loadable modules, both relative
// to the executable's folder; "" when that folder cannot be told.
std::string InstalledDataDirectory();
std::string InstalledModuleDirectory();
