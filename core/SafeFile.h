// A file that appears under its name only when it is whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zimbrel {

// Written as a stream, then committed. Until Commit() the data lives in a file without a name
// (or, where the system cannot make one, under a hidden scratch name beside the target), so a
// full disk, an error or a killed process never leaves a cut file under the target's name, and
// an existing file stays byte for byte as it was. Commit() gives the new file its name in one
// step: a new file is never put over one that appeared meanwhile, an existing file is replaced
// keeping its permissions. A device or pipe is written to directly. A symbolic link is followed
// to an existing file, and refused when it names nothing (or always, when asked).
//
// Every write, sync and close is checked; ErrorString() then says why, in the system's words.
class TSafeFile final {
 public:
  // The name is the file system's bytes.
  explicit TSafeFile(std::string fileName, bool durable = true, bool refuseLinks = false);
  ~TSafeFile();
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // Opens for writing; false with the reason in ErrorString().
  bool Open();
  // Appends the bytes; false with the reason in ErrorString(), and Commit() then fails too.
  bool Write(const char* data, std::size_t size);
  // Makes the written data the file; false with the reason in ErrorString(), and then nothing
  // of the new data remains.
  bool Commit();
  // Drops the data written so far; the target stays as it was.
  void Discard();
  bool IsOpen() const { return FFd >= 0; }
  const std::string& ErrorString() const { return FError; }

 private:
  enum class TMode { None, Unnamed, Scratch, Device };
  bool Fail(int error);
  bool Fail(const std::string& reason);
  bool Replace(const std::string& from);

  std::string FPath;
  bool FDurable;
  bool FRefuseLinks;
  TMode FMode = TMode::None;
  int FFd = -1;
  std::string FDir;      // where the file will live
  std::string FScratch;  // the scratch name, in Scratch mode
  std::string FTarget;   // the name to commit to (a link's target once followed)
  bool FExisting = false;
  unsigned FExistingMode = 0;
  int FWriteError = 0;
  std::string FError;
};

// Whether a reason TSafeFile gave means that the file system is full (or the quota used up).
bool DiskFull(const std::string& reason);

// Writes the bytes as the file with TSafeFile; returns why that failed, or an empty text.
std::string WriteFileSafely(const std::string& fileName, std::string_view bytes, bool durable,
                            bool refuseLinks = false);

}  // namespace zimbrel
