// A file that appears under its name only when it is whole.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace zimbrel {

// Written as a stream, then committed. Until Commit() the data lives in a file without a name
// (or, where the system cannot make one, under a hidden scratch name beside the target), so a
// full disk, an error or a killed process never leaves a cut file under the target's name, and
// an existing file stays byte for byte as it was. Commit() gives the new file its name in one
// step: a new file is never put over one that appeared meanwhile, an existing file is replaced
// keeping its permissions. A device or pipe is written to directly. A symbolic link is followed
// to an existing file, and refused when it names nothing (or always, when asked).
//
// Every write, sync and close is checked; errorString() then says why, in the system's words.
class TSafeFile final : public QIODevice {
 public:
  explicit TSafeFile(const QString& fileName, bool durable = true, bool refuseLinks = false);
  ~TSafeFile() override;
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // Opens for writing; false with the reason in errorString().
  bool Open();
  // Makes the written data the file; false with the reason in errorString(), and then nothing
  // of the new data remains.
  bool Commit();
  // Drops the data written so far; the target stays as it was.
  void Discard();

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  enum class TMode { None, Unnamed, Scratch, Device };
  bool Fail(int error);
  bool Fail(const QString& reason);
  bool Replace(const QByteArray& from);

  QByteArray FPath;
  bool FDurable;
  bool FRefuseLinks;
  TMode FMode = TMode::None;
  int FFd = -1;
  QByteArray FDir;      // where the file will live
  QByteArray FScratch;  // the scratch name, in Scratch mode
  QByteArray FTarget;   // the name to commit to (a link's target once followed)
  bool FExisting = false;
  unsigned FExistingMode = 0;
  int FWriteError = 0;
};

// Whether a reason TSafeFile gave means that the file system is full (or the quota used up).
bool DiskFull(const QString& reason);

// Writes the bytes as the file with TSafeFile; returns why that failed, or an empty text.
QString WriteFileSafely(const QString& fileName, const QByteArray& bytes, bool durable,
                        bool refuseLinks = false);

}  // namespace zimbrel
