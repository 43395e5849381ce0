// A print queue of a test's own beside the fixture's cups-pdf queue, so that a test can stop
// or reject it without disturbing the tests that print on the shared one. Its jobs are
// cancelled and the queue removed when it goes.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>

namespace zimbrel::test {

class TScratchQueue {
 public:
  // An enabled queue named after the prefix and the process, on the fixture's cups-pdf
  // instance; Error() says why when it could not be added.
  explicit TScratchQueue(const QString& prefix)
      : FName(prefix + QString::number(QCoreApplication::applicationPid())) {
    QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    QStringList arguments{QStringLiteral("-p"), FName, QStringLiteral("-E"), QStringLiteral("-v"),
                          QStringLiteral("cups-pdf:/zimbrel")};
    if (QFile::exists(ppd)) {
      arguments << QStringLiteral("-P") << ppd;
    } else {
      QProcess list;
      list.start(QStringLiteral("lpinfo"), {QStringLiteral("-m")});
      list.waitForFinished(30000);
      for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
        if (line.contains("CUPS-PDF_opt.ppd"))
          ppd = QString::fromUtf8(line.left(line.indexOf(' ')));
      arguments << QStringLiteral("-m") << ppd;
    }
    FError = Run(QStringLiteral("lpadmin"), arguments);
    FAdded = FError.isEmpty();
  }
  ~TScratchQueue() {
    if (!FAdded) return;
    Run(QStringLiteral("cancel"), {QStringLiteral("-a"), FName});
    Run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), FName});
  }
  TScratchQueue(const TScratchQueue&) = delete;
  TScratchQueue& operator=(const TScratchQueue&) = delete;

  const QString& Name() const { return FName; }
  const QString& Error() const { return FError; }
  // Stops the queue: it takes jobs and holds them (cupsdisable).
  QString Stop() { return Run(QStringLiteral("cupsdisable"), {FName}); }
  // The jobs waiting in the queue, as lpstat lists them.
  QString Jobs() {
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), FName});
    lpstat.waitForFinished(30000);
    return QString::fromUtf8(lpstat.readAllStandardOutput());
  }

 private:
  // Empty when the tool succeeded, else what it said.
  static QString Run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(30000)) return tool + QStringLiteral(" did not finish");
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {};
    return tool + QStringLiteral(": ") + QString::fromUtf8(process.readAll()).trimmed();
  }

  QString FName;
  QString FError;
  bool FAdded = false;
};

}  // namespace zimbrel::test
