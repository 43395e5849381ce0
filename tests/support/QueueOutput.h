// The files a print queue writes: the cups-pdf backend writes its PDF some time after the job
// is accepted, and the file grows while it writes.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

namespace zimbrel::test {

// The PDF files in the queue's output folder, newest first, once one has appeared and its size
// has stopped changing; empty when none appears within the time.
inline QStringList WaitForQueuedPdfs(const QDir& out, int timeoutMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  QStringList pdfs;
  qint64 size = -1;
  while (timer.elapsed() < timeoutMs) {
    pdfs = out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    const qint64 now = pdfs.isEmpty() ? -1 : QFileInfo(out.filePath(pdfs.first())).size();
    if (now > 0 && now == size) return pdfs;
    size = now;
    QThread::msleep(300);
  }
  return pdfs;
}

}  // namespace zimbrel::test
