/*
 * Opens the Qt module at run time and returns its entry function. Places builds two candidate
 * paths from the folder the kernel reports for the program. LoadQtModule tries those paths in that
 * order with dlopen and dlsym, and returns the first entry it finds. Each failure along the way
 * goes into the std::runtime_error thrown when no candidate works. QtModulePlaces joins the same
 * candidates for messages.
 */
#include "CliModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#ifndef ZIMBREL_CLI_QT_MODULE_NAME
#define ZIMBREL_CLI_QT_MODULE_NAME "zimbrel-cli-qt.so"
#endif
#ifndef ZIMBREL_CLI_QT_MODULE_RELDIR
#define ZIMBREL_CLI_QT_MODULE_RELDIR "../lib/zimbrel"
#endif

namespace zimbrel::cli {

namespace {

// The two steps let ZIMBREL_CLI_QT_ENTRY expand to the function's name before it becomes a string;
// one step would stringize the macro's own name.
#define ZIMBREL_STRING2(x) #x
#define ZIMBREL_STRING(x) ZIMBREL_STRING2(x)

// The folder of the running program, from the kernel rather than argv[0], which the caller
// chooses.
std::string ProgramDir() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink adds no terminator and truncates silently, so a result that fills the buffer is
  // refused as possibly cut short.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size() - 1)
    throw std::runtime_error("cannot tell where the program lies (/proc/self/exe)");
  std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::vector<std::string> Places() {
  const std::string dir = ProgramDir();
  // Beside the program in the build tree; under the library folder once installed.
  return {dir + "/" ZIMBREL_CLI_QT_MODULE_NAME, dir + "/" ZIMBREL_CLI_QT_MODULE_RELDIR "/" ZIMBREL_CLI_QT_MODULE_NAME};
}

}  // namespace

std::string QtModulePlaces() {
  std::string out;
  for (const std::string& place : Places()) out += (out.empty() ? "" : " or ") + place;
  return out;
}

TQtEntry LoadQtModule() {
  std::string reasons;
  for (const std::string& place : Places()) {
    // Missing files are skipped quietly, so "not installed" is reported only when no candidate
    // exists at all.
    if (::access(place.c_str(), F_OK) != 0) continue;
    void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      reasons += why != nullptr ? why : place;
      continue;
    }
    auto* entry = reinterpret_cast<TQtEntry>(::dlsym(module, ZIMBREL_STRING(ZIMBREL_CLI_QT_ENTRY)));
    if (entry != nullptr) return entry;
    reasons += place + " has no entry point";
  }
  if (reasons.empty()) reasons = "it is not installed (looked for " + QtModulePlaces() + ")";
  throw std::runtime_error("this command needs the Qt part of zimbrel-cli, which cannot be opened: " + reasons);
}

}  // namespace zimbrel::cli
