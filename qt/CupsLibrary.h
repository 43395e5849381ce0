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
  decltype(&cupsServer) Server;
  decltype(&ippPort) Port;
  decltype(&cupsEncryption) Encryption;
  decltype(&httpConnect2) Connect;
  decltype(&httpClose) Close;
};

// The library's functions, or nullptr when it can't be loaded; then *error says why.
const TCupsLibrary* CupsLibrary(std::string* error);

// What the print service would do with a job for a queue now.
struct TQueueState {
  enum TKind {
    Ready,      // prints
    NoService,  // the library or the scheduler can't be reached
    Unknown,    // no such queue, or no default queue
    Rejecting,  // refuses new jobs
    Stopped,    // takes jobs but holds them until the queue is started again
  };
  TKind Kind = Ready;
  std::string Name;     // the queue's own name (the default queue's when none was asked for)
  std::string Problem;  // for the user, when not Ready: "the print queue "X" is stopped ..."
};

// queue empty: the default queue.
TQueueState QueueState(const std::string& queue);

// The message for a job that a stopped queue has taken and holds.
std::string HeldJobMessage(const std::string& queue);

}  // namespace zimbrel
