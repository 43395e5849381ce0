#pragma once

#include <cups/cups.h>

#include <string>

namespace zimbrel {

// The print service's client library, opened on first use: a process that never prints
// (the command line drawing a symbol to a file) does not pay for loading it and the
// network, TLS and Kerberos libraries it brings.
struct TCupsLibrary {
  decltype(&cupsGetNamedDest) GetNamedDest;
  decltype(&cupsGetOption) GetOption;
  decltype(&cupsFreeDests) FreeDests;
  decltype(&cupsAddOption) AddOption;
  decltype(&cupsFreeOptions) FreeOptions;
  decltype(&cupsPrintFile) PrintFile;
  decltype(&cupsLastErrorString) LastErrorString;
};

// The library's functions, or nullptr when it can't be loaded; then *error says why.
const TCupsLibrary* CupsLibrary(std::string* error);

}  // namespace zimbrel
