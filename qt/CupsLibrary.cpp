/*
 * Loads the print service's client library at run time and uses it to judge whether a queue would
 * print a job now. CupsLibrary opens the shared library once per process, resolves each needed
 * function into one shared table, and returns that same table or the same failure message to every
 * later caller. QueueState looks the queue up through the table, tells a missing queue from a
 * scheduler that is not running by trying a connection, and reads the queue's options to pick the
 * kind of problem. HeldJobMessage gives the text for a job that a stopped queue has taken.
 */
#include "CupsLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace zimbrel {

namespace {

constexpr const char* CupsSoname = "libcups.so.2";

// Stores the symbol's address cast to the function-pointer type F; false when dlsym finds no such
// name.
template <typename F>
bool Resolve(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

}  // namespace

// The load runs once under std::call_once, so concurrent first callers wait for it and later calls
// only read the statics; error may be nullptr and is written only on failure.
const TCupsLibrary* CupsLibrary(std::string* error) {
  static TCupsLibrary library;
  static std::string failure;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    // RTLD_NOW resolves the library's own references at load, so a broken install fails here
    // rather than at the first print call; RTLD_LOCAL keeps its symbols out of the process's
    // global lookup.
    void* handle = dlopen(CupsSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      failure = std::string("the print service's library ") + CupsSoname + " can't be loaded" +
                (why != nullptr ? std::string(": ") + why : std::string());
      return;
    }
    TCupsLibrary& l = library;
    // True only when all twelve names resolve; the && chain stops at the first missing one and
    // leaves the later members unset, which is why the table is handed out only when loaded is
    // true.
    loaded = Resolve(handle, "cupsGetNamedDest", l.GetNamedDest) &&
             Resolve(handle, "cupsGetOption", l.GetOption) &&
             Resolve(handle, "cupsFreeDests", l.FreeDests) &&
             Resolve(handle, "cupsAddOption", l.AddOption) &&
             Resolve(handle, "cupsFreeOptions", l.FreeOptions) &&
             Resolve(handle, "cupsPrintFile", l.PrintFile) &&
             Resolve(handle, "cupsLastErrorString", l.LastErrorString) &&
             Resolve(handle, "cupsServer", l.Server) && Resolve(handle, "ippPort", l.Port) &&
             Resolve(handle, "cupsEncryption", l.Encryption) && Resolve(handle, "httpConnect2", l.Connect) &&
             Resolve(handle, "httpClose", l.Close);
    // The handle stays open for the life of the process: the functions are used until exit.
    if (!loaded) failure = std::string("the print service's library ") + CupsSoname + " lacks a needed function";
  });
  if (!loaded && error != nullptr) *error = failure;
  return loaded ? &library : nullptr;
}

namespace {

// Only the exact strings "false" and "0" count; a missing option (nullptr) or any other value
// reads as not false, so a queue is judged rejecting only when it says so.
bool IsFalse(const char* value) {
  return value != nullptr && (std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0);
}

// The library answers "not found" alike for a missing queue and a scheduler that is not
// running; only a connection tells them apart.
std::string SchedulerProblem(const TCupsLibrary& cups) {
  const std::string server = cups.Server();
  // Connects in blocking mode and gives up after 5000 milliseconds; any answer proves a scheduler
  // is there, so the connection is closed at once.
  http_t* http = cups.Connect(server.c_str(), cups.Port(), nullptr, AF_UNSPEC, cups.Encryption(), 1, 5000, nullptr);
  if (http != nullptr) {
    cups.Close(http);
    return {};
  }
  // A server starting with '/' is a local socket path and is shown as it stands; otherwise host
  // and port are joined, e.g. "printhost:631".
  const std::string where = server.starts_with('/') ? server : server + ":" + std::to_string(cups.Port());
  return "the print service is not running (no scheduler answers at " + where + ")";
}

}  // namespace

TQueueState QueueState(const std::string& queue) {
  TQueueState state;
  state.Name = queue;
  std::string error;
  const TCupsLibrary* cups = CupsLibrary(&error);
  if (cups == nullptr) {
    state.Kind = TQueueState::NoService;
    state.Problem = error;
    return state;
  }
  // An empty name asks for the default queue by passing nullptr.
  cups_dest_t* dest = cups->GetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (dest == nullptr) {
    state.Problem = SchedulerProblem(*cups);
    if (!state.Problem.empty()) {
      state.Kind = TQueueState::NoService;
      return state;
    }
    state.Kind = TQueueState::Unknown;
    state.Problem = queue.empty() ? "there is no default print queue"
                                  : "the print queue \"" + queue + "\" is not known to the print service";
    return state;
  }
  // The queue's own name replaces the one asked for, so a default-queue lookup reports the real
  // queue name.
  state.Name = dest->name;
  const bool rejecting = IsFalse(cups->GetOption("printer-is-accepting-jobs", dest->num_options, dest->options));
  // IPP printer-state 5: stopped (cupsdisable); jobs wait in the queue.
  const char* printerState = cups->GetOption("printer-state", dest->num_options, dest->options);
  const bool stopped = printerState != nullptr && std::strcmp(printerState, "5") == 0;
  // Both options are read before the destination is freed, since the strings GetOption returns are
  // looked up in dest's options.
  cups->FreeDests(1, dest);
  // Rejecting is tested first, so a queue that is both stopped and refusing jobs reports
  // Rejecting; with neither, Kind stays Ready and Problem stays empty.
  if (rejecting) {
    state.Kind = TQueueState::Rejecting;
    state.Problem = "the print queue \"" + state.Name + "\" is not accepting jobs";
  } else if (stopped) {
    state.Kind = TQueueState::Stopped;
    state.Problem = "the print queue \"" + state.Name + "\" is stopped";
  }
  return state;
}

// The queue name appears twice, the second time as the argument of the command that starts the
// queue.
std::string HeldJobMessage(const std::string& queue) {
  return "the print queue \"" + queue + "\" is stopped: the job is held there and prints only when the queue is " +
         "started again (cupsenable " + queue + ")";
}

}  // namespace zimbrel
