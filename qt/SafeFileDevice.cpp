/*
 * Presents TSafeFile as a write-only, unbuffered, sequential QIODevice: Open opens the safe file
 * before the device, writes go straight to it, and Commit or Discard finish it and close the
 * device.
 */
#include "SafeFileDevice.h"

#include <QFile>

namespace zimbrel {

TSafeFileDevice::TSafeFileDevice(const QString& fileName, bool durable, bool refuseLinks)
    : FFile(QFile::encodeName(fileName).toStdString(), durable, refuseLinks) {}

TSafeFileDevice::~TSafeFileDevice() { Discard(); }

bool TSafeFileDevice::Failed() {
  setErrorString(QString::fromLocal8Bit(FFile.ErrorString().c_str()));
  if (isOpen()) QIODevice::close();
  // Always returns false, so callers can return it directly, with the file's reason in
  // errorString.
  return false;
}

bool TSafeFileDevice::Open() {
  if (!FFile.Open()) return Failed();
  return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSafeFileDevice::writeData(const char* data, qint64 size) {
  if (size < 0 || !FFile.Write(data, static_cast<std::size_t>(size))) {
    setErrorString(QString::fromLocal8Bit(FFile.ErrorString().c_str()));
    return -1;
  }
  return size;
}

bool TSafeFileDevice::Commit() {
  if (!FFile.Commit()) return Failed();
  if (isOpen()) QIODevice::close();
  return true;
}

void TSafeFileDevice::Discard() {
  FFile.Discard();
  if (isOpen()) QIODevice::close();
}

}  // namespace zimbrel
