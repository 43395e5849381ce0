// The core's safe file as a QIODevice, for writers that stream into one (PDF, ZPL files).
#pragma once

#include <QIODevice>
#include <QString>

#include "SafeFile.h"

namespace zimbrel {

class TSafeFileDevice final : public QIODevice {
 public:
  explicit TSafeFileDevice(const QString& fileName, bool durable = true, bool refuseLinks = false);
  ~TSafeFileDevice() override;

  // As TSafeFile's, with the reason in errorString().
  bool Open();
  bool Commit();
  void Discard();

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  bool Failed();
  TSafeFile FFile;
};

}  // namespace zimbrel
