// A full disk for the writers' tests, loaded with LD_PRELOAD: writes to regular files on the
// file system of ZIMBREL_FULL_DIR succeed for ZIMBREL_FULL_AFTER bytes in all (0 when unset)
// and then fail with ENOSPC, the last one cut short as a real disk does. With ZIMBREL_FULL_SYNC
// set, fsync on that file system fails with EIO instead. Other files (standard error, the
// scratch folder elsewhere) are left alone. No mount and no privilege are needed.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace {

int active;
dev_t fullDevice;
long long budget;
int failSync;
std::atomic<long long> used;

}  // namespace

extern "C" {

// In-process tests set the disk up with this function (found with dlsym) instead of the
// environment; a null dir turns the disk back into a normal one.
void ZimbrelSetFullDisk(const char* dir, long long after, int syncFails) {
  struct stat info;
  active = 0;
  used = 0;
  if (dir == nullptr || stat(dir, &info) != 0) return;
  fullDevice = info.st_dev;
  budget = after;
  failSync = syncFails;
  active = 1;
}

__attribute__((constructor)) static void SetUp() {
  const char* after = getenv("ZIMBREL_FULL_AFTER");
  ZimbrelSetFullDisk(getenv("ZIMBREL_FULL_DIR"), after != nullptr ? atoll(after) : 0,
                     getenv("ZIMBREL_FULL_SYNC") != nullptr);
}

static bool OnFullDisk(int fd) {
  struct stat info;
  return active && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == fullDevice;
}

// How much of n bytes still fits; -1 (errno ENOSPC) when nothing does.
static ssize_t Room(int fd, size_t n) {
  if (n == 0 || !OnFullDisk(fd)) return static_cast<ssize_t>(n);
  const long long before = used.fetch_add(static_cast<long long>(n));
  if (before + static_cast<long long>(n) <= budget) return static_cast<ssize_t>(n);
  if (before < budget) return static_cast<ssize_t>(budget - before);
  errno = ENOSPC;
  return -1;
}

ssize_t write(int fd, const void* data, size_t n) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == nullptr)
    real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  const ssize_t room = Room(fd, n);
  if (room < 0) return -1;
  return real(fd, data, static_cast<size_t>(room));
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (real == nullptr)
    real =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pwrite"));
  const ssize_t room = Room(fd, n);
  if (room < 0) return -1;
  return real(fd, data, static_cast<size_t>(room), offset);
}

int fsync(int fd) {
  static int (*real)(int);
  if (real == nullptr) real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (failSync && OnFullDisk(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (real == nullptr) real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  if (failSync && OnFullDisk(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

}  // extern "C"
