#include "SafeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zimbrel {

namespace {

QString ErrnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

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

QByteArray ScratchName(const QByteArray& dir, const QByteArray& target) {
  static std::atomic<unsigned> counter{0};
  const qsizetype slash = target.lastIndexOf('/');
  return dir + "/." + target.mid(slash + 1) + '.' + QByteArray::number(::getpid()) + '.' +
         QByteArray::number(counter++) + ".tmp";
}

}  // namespace

TSafeFile::TSafeFile(const QString& fileName, bool durable, bool refuseLinks)
    : FPath(QFile::encodeName(fileName)), FDurable(durable), FRefuseLinks(refuseLinks) {}

TSafeFile::~TSafeFile() {
  Discard();
}

bool TSafeFile::Fail(int error) {
  return Fail(ErrnoText(error));
}

bool TSafeFile::Fail(const QString& reason) {
  Discard();
  setErrorString(reason);
  return false;
}

bool TSafeFile::Open() {
  Discard();
  FWriteError = 0;
  FExisting = false;
  FTarget = FPath;
  struct stat info {};
  if (::lstat(FPath.constData(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      if (FRefuseLinks) return Fail(QStringLiteral("it is a symbolic link; not replaced"));
      if (::stat(FPath.constData(), &info) != 0) {
        if (errno == ENOENT)
          return Fail(
              QStringLiteral("it is a symbolic link to a file that does not exist; not followed"));
        return Fail(errno);
      }
      char* resolved = ::realpath(FPath.constData(), nullptr);
      if (resolved == nullptr) return Fail(errno);
      FTarget = resolved;
      std::free(resolved);
    }
    if (S_ISDIR(info.st_mode)) return Fail(QStringLiteral("it is a directory"));
    if (!S_ISREG(info.st_mode)) {
      // A device or a pipe cannot be replaced by a finished file: that would put a plain file
      // in place of the node. A pipe nobody reads is refused at once instead of waiting.
      FFd = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (FFd < 0) return Fail(errno);
      const int flags = ::fcntl(FFd, F_GETFL);
      if (flags >= 0) ::fcntl(FFd, F_SETFL, flags & ~O_NONBLOCK);
      FMode = TMode::Device;
      return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    FExisting = true;
    FExistingMode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }

  const qsizetype slash = FTarget.lastIndexOf('/');
  FDir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : FTarget.left(slash);
  if (CanLinkUnnamed()) {
    FFd = ::open(FDir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd >= 0)
      FMode = TMode::Unnamed;
    else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return Fail(errno);
  }
  if (FMode == TMode::None) {
    // A file system without unnamed files: a hidden scratch file beside the target.
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
      FScratch = ScratchName(FDir, FTarget);
      FFd = ::open(FScratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (FFd < 0 && errno != EEXIST) return Fail(errno);
    }
    if (FFd < 0) return Fail(EEXIST);
    FMode = TMode::Scratch;
    if (!FExisting && ::fchmod(FFd, NewFileMode()) != 0) return Fail(errno);
  }
  if (FExisting && ::fchmod(FFd, FExistingMode) != 0) return Fail(errno);
  return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSafeFile::writeData(const char* data, qint64 size) {
  if (FFd < 0) return -1;
  if (FWriteError != 0) return -1;
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::write(FFd, data + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FWriteError = n < 0 ? errno : EIO;
      setErrorString(ErrnoText(FWriteError));
      return -1;
    }
    done += n;
  }
  return done;
}

bool TSafeFile::Replace(const QByteArray& from) {
  if (::rename(from.constData(), FTarget.constData()) == 0) return true;
  const int error = errno;
  ::unlink(from.constData());
  return Fail(error);
}

bool TSafeFile::Commit() {
  if (FMode == TMode::None || FFd < 0) {
    if (errorString().isEmpty() || errorString() == QLatin1String("Unknown error"))
      setErrorString(QStringLiteral("the file is not open"));
    return false;
  }
  if (FWriteError != 0) return Fail(FWriteError);
  const int fd = FFd;
  if (FMode == TMode::Device) {
    FFd = -1;
    FMode = TMode::None;
    QIODevice::close();
    if (::close(fd) != 0) return Fail(errno);
    return true;
  }
  if (FDurable && ::fsync(fd) != 0) return Fail(errno);

  if (FMode == TMode::Scratch) {
    // Closed before it is named: some network file systems report a failed write only here.
    FFd = -1;
    if (::close(fd) != 0) return Fail(errno);
    const QByteArray scratch = FScratch;
    FScratch.clear();
    FMode = TMode::None;
    QIODevice::close();
    if (!FExisting) {
      // Never over a file that appeared meanwhile by another writer's hand: that one is whole
      // too, and it is replaced like an existing file.
      if (::renameat2(AT_FDCWD, scratch.constData(), AT_FDCWD, FTarget.constData(),
                      RENAME_NOREPLACE) == 0)
        return true;
      if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
        const int error = errno;
        ::unlink(scratch.constData());
        return Fail(error);
      }
    }
    return Replace(scratch);
  }

  // An unnamed file: a new name is linked to it directly, and fails if the name is taken.
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  bool linked = false;
  if (!FExisting) {
    linked =
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, FTarget.constData(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked && errno != EEXIST) return Fail(errno);
  }
  if (!linked) {
    // Replacing: linked under a scratch name first, which then takes the target's name.
    QByteArray scratch;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      scratch = ScratchName(FDir, FTarget);
      linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, scratch.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
      if (!linked && errno != EEXIST) return Fail(errno);
    }
    if (!linked) return Fail(EEXIST);
    if (!Replace(scratch)) return false;
  }
  FFd = -1;
  FMode = TMode::None;
  QIODevice::close();
  ::close(fd);  // the data is written and named; a local file system reports nothing here
  return true;
}

void TSafeFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (FMode == TMode::Scratch && !FScratch.isEmpty()) ::unlink(FScratch.constData());
  FScratch.clear();
  FMode = TMode::None;
  if (isOpen()) QIODevice::close();
}

bool DiskFull(const QString& reason) {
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
bool WriteQuickly(const QByteArray& path, const QByteArray& bytes, bool durable, QString& problem) {
  if (!CanLinkUnnamed()) return false;
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray dir = slash < 0    ? QByteArray(".")
                         : slash == 0 ? QByteArray("/")
                                      : path.left(slash);
  const int fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  int error = 0;
  bool done = false;
  if (!WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), error) ||
      (durable && ::fsync(fd) != 0 && (error = errno, true))) {
    done = true;
  } else if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) ==
             0) {
    done = true;
  } else if (errno != EEXIST) {
    error = errno;
    done = true;
  } else {
    // Taken: a plain file is replaced by this one, under a scratch name first.
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
      done = true;
      const QByteArray scratch = ScratchName(dir, path);
      if (::fchmod(fd, info.st_mode & 07777) != 0 ||
          ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, scratch.constData(), AT_SYMLINK_FOLLOW) !=
              0) {
        error = errno;
      } else if (::rename(scratch.constData(), path.constData()) != 0) {
        error = errno;
        ::unlink(scratch.constData());
      }
    }
  }
  ::close(fd);
  if (done && error != 0) problem = ErrnoText(error);
  return done;
}

}  // namespace

QString WriteFileSafely(const QString& fileName, const QByteArray& bytes, bool durable,
                        bool refuseLinks) {
  QString problem;
  if (WriteQuickly(QFile::encodeName(fileName), bytes, durable, problem)) return problem;
  TSafeFile file(fileName, durable, refuseLinks);
  if (!file.Open()) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.Discard();
    return reason;
  }
  if (!file.Commit()) return file.errorString();
  return {};
}

}  // namespace zimbrel
