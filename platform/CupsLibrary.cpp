/*
 * Opens the print service's client library on the first call and resolves seven of its functions
 * into one static table, which every later call gets back. std::call_once makes the loading happen
 * once, even when the first calls come from several threads at the same time. If the load or any
 * lookup fails, the failure text is kept and each later call gets nullptr.
 */
#include "CupsLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace zimbrel {

namespace {

constexpr const char* CupsSoname = "libcups.so.2";

template <typename F>
bool Resolve(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

}  // namespace

const TCupsLibrary* CupsLibrary(std::string* error) {
  static TCupsLibrary library;
  static std::string failure;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen(CupsSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      failure = std::string("the print service's library ") + CupsSoname + " can't be loaded" +
                (why != nullptr ? std::string(": ") + why : std::string());
      return;
    }
    TCupsLibrary& l = library;
    // && stops at the first name that is missing; the table may then be half filled, but it is
    // never handed out.
    loaded = Resolve(handle, "cupsGetNamedDest", l.GetNamedDest) &&
             Resolve(handle, "cupsGetOption", l.GetOption) &&
             Resolve(handle, "cupsFreeDests", l.FreeDests) &&
             Resolve(handle, "cupsAddOption", l.AddOption) &&
             Resolve(handle, "cupsFreeOptions", l.FreeOptions) &&
             Resolve(handle, "cupsPrintFile", l.PrintFile) &&
             Resolve(handle, "cupsLastErrorString", l.LastErrorString);
    // The handle stays open for the life of the process: the functions are used until exit.
    if (!loaded) failure = std::string("the print service's library ") + CupsSoname + " lacks a needed function";
  });
  // The stored reason is given again on every failing call, not only on the first.
  if (!loaded && error != nullptr) *error = failure;
  return loaded ? &library : nullptr;
}

}  // namespace zimbrel
