#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testsupport {

// One member of a zip file (a workbook's sheet, say), as `unzip -p` gives it; empty when it is missing.
inline QByteArray unzipped(const QString& file, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

}  // namespace testsupport
