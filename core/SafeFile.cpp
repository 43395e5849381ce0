#include "SafeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace zimbrel {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// An unnamed file is given its name through /proc; without /proc the scratch name is used.
bool CanLinkUnnamed() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// The permissions a new file gets, read once: the scratch file starts private.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

std::string ScratchName(const std::string& dir, const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.rfind('/');
  return dir + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + '.' + std::to_string(::getpid()) +
         '.' + std::to_string(counter++) + ".tmp";
}

// The directory a path lies in.
std::string DirOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

TSafeFile::TSafeFile(std::string fileName, bool durable, bool refuseLinks)
    : FPath(std::move(fileName)), FDurable(durable), FRefuseLinks(refuseLinks) {}

TSafeFile::~TSafeFile() {
  Discard();
}

bool TSafeFile::Fail(int error) {
  return Fail(ErrnoText(error));
}

bool TSafeFile::Fail(const std::string& reason) {
  Discard();
  FError = reason;
  return false;
}

bool TSafeFile::Open() {
  Discard();
  FError.clear();
  FWriteError = 0;
  FExisting = false;
  FTarget = FPath;
  struct stat info {};
  if (::lstat(FPath.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      if (FRefuseLinks) return Fail("it is a symbolic link; not replaced");
      if (::stat(FPath.c_str(), &info) != 0) {
        if (errno == ENOENT)
          return Fail(
              "it is a symbolic link to a file that does not exist; not followed");
        return Fail(errno);
      }
      char* resolved = ::realpath(FPath.c_str(), nullptr);
      if (resolved == nullptr) return Fail(errno);
      FTarget = resolved;
      std::free(resolved);
    }
    if (S_ISDIR(info.st_mode)) return Fail("it is a directory");
    if (!S_ISREG(info.st_mode)) {
      // A device or a pipe cannot be replaced by a finished file: that would put a plain file
      // in place of the node. A pipe nobody reads is refused at once instead of waiting.
      FFd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (FFd < 0) return Fail(errno);
      const int flags = ::fcntl(FFd, F_GETFL);
      if (flags >= 0) ::fcntl(FFd, F_SETFL, flags & ~O_NONBLOCK);
      FMode = TMode::Device;
      return true;
    }
    FExisting = true;
    FExistingMode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }

  FDir = DirOf(FTarget);
  if (CanLinkUnnamed()) {
    FFd = ::open(FDir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd >= 0)
      FMode = TMode::Unnamed;
    else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return Fail(errno);
  }
  if (FMode == TMode::None) {
    // A file system without unnamed files: a hidden scratch file beside the target.
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
      FScratch = ScratchName(FDir, FTarget);
      FFd = ::open(FScratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (FFd < 0 && errno != EEXIST) return Fail(errno);
    }
    if (FFd < 0) return Fail(EEXIST);
    FMode = TMode::Scratch;
    if (!FExisting && ::fchmod(FFd, NewFileMode()) != 0) return Fail(errno);
  }
  if (FExisting && ::fchmod(FFd, FExistingMode) != 0) return Fail(errno);
  return true;
}

bool TSafeFile::Write(const char* data, std::size_t size) {
  if (FFd < 0) {
    if (FError.empty()) FError = "the file is not open";
    return false;
  }
  if (FWriteError != 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(FFd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FWriteError = n < 0 ? errno : EIO;
      FError = ErrnoText(FWriteError);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool TSafeFile::Replace(const std::string& from) {
  if (::rename(from.c_str(), FTarget.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(from.c_str());
  return Fail(error);
}

bool TSafeFile::Commit() {
  if (FMode == TMode::None || FFd < 0) {
    if (FError.empty()) FError = "the file is not open";
    return false;
  }
  if (FWriteError != 0) return Fail(FWriteError);
  const int fd = FFd;
  if (FMode == TMode::Device) {
    FFd = -1;
    FMode = TMode::None;
    if (::close(fd) != 0) return Fail(errno);
    return true;
  }
  if (FDurable && ::fsync(fd) != 0) return Fail(errno);

  if (FMode == TMode::Scratch) {
    // Closed before it is named: some network file systems report a failed write only here.
    FFd = -1;
    if (::close(fd) != 0) return Fail(errno);
    const std::string scratch = FScratch;
    FScratch.clear();
    FMode = TMode::None;
    if (!FExisting) {
      // Never over a file that appeared meanwhile by another writer's hand: that one is whole
      // too, and it is replaced like an existing file.
      if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, FTarget.c_str(),
                      RENAME_NOREPLACE) == 0)
        return true;
      if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
        const int error = errno;
        ::unlink(scratch.c_str());
        return Fail(error);
      }
    }
    return Replace(scratch);
  }

  // An unnamed file: a new name is linked to it directly, and fails if the name is taken.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  bool linked = false;
  if (!FExisting) {
    linked =
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked && errno != EEXIST) return Fail(errno);
  }
  if (!linked) {
    // Replacing: linked under a scratch name first, which then takes the target's name.
    std::string scratch;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      scratch = ScratchName(FDir, FTarget);
      linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, scratch.c_str(),
                        AT_SYMLINK_FOLLOW) == 0;
      if (!linked && errno != EEXIST) return Fail(errno);
    }
    if (!linked) return Fail(EEXIST);
    if (!Replace(scratch)) return false;
  }
  FFd = -1;
  FMode = TMode::None;
  ::close(fd);  // the data is written and named; a local file system reports nothing here
  return true;
}

void TSafeFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (FMode == TMode::Scratch && !FScratch.empty()) ::unlink(FScratch.c_str());
  FScratch.clear();
  FMode = TMode::None;
}

bool DiskFull(const std::string& reason) {
  return reason == ErrnoText(ENOSPC) || reason == ErrnoText(EDQUOT);
}

namespace {

bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The common case of a batch, a new file, in as few system calls as writing in place: an
// unnamed file linked under the name. An existing plain file is replaced with the same data.
// Returns false, with nothing left behind, when the general way must decide (a link, a device,
// a directory, no unnamed files here); otherwise true with the outcome in `problem`.
bool WriteQuickly(const std::string& path, std::string_view bytes, bool durable, std::string& problem) {
  if (!CanLinkUnnamed()) return false;
  const std::string dir = DirOf(path);
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int error = 0;
  bool done = false;
  if (!WriteAll(fd, bytes.data(), bytes.size(), error) ||
      (durable && ::fsync(fd) != 0 && (error = errno, true))) {
    done = true;
  } else if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) ==
             0) {
    done = true;
  } else if (errno != EEXIST) {
    error = errno;
    done = true;
  } else {
    // Taken: a plain file is replaced by this one, under a scratch name first.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      done = true;
      const std::string scratch = ScratchName(dir, path);
      if (::fchmod(fd, info.st_mode & 07777) != 0 ||
          ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, scratch.c_str(), AT_SYMLINK_FOLLOW) !=
              0) {
        error = errno;
      } else if (::rename(scratch.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(scratch.c_str());
      }
    }
  }
  ::close(fd);
  if (done && error != 0) problem = ErrnoText(error);
  return done;
}

}  // namespace

std::string WriteFileSafely(const std::string& fileName, std::string_view bytes, bool durable, bool refuseLinks) {
  std::string problem;
  if (WriteQuickly(fileName, bytes, durable, problem)) return problem;
  TSafeFile file(fileName, durable, refuseLinks);
  if (!file.Open()) return file.ErrorString();
  if (!file.Write(bytes.data(), bytes.size())) {
    const std::string reason = file.ErrorString();
    file.Discard();
    return reason;
  }
  if (!file.Commit()) return file.ErrorString();
  return {};
}

}  // namespace zimbrel
