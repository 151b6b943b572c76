/*
 * Turns a path on the old drive into one under the home directory.
 */
#include "platform/DriveC.h"
#include <QDir>

QString DriveCRoot() { return QDir::homePath(); }

QString MapDriveCPath(const QString& windowsPath) {
    QString rest = windowsPath;
    if (rest.startsWith(QLatin1String("c:"), Qt::CaseInsensitive)) rest = rest.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/'))) rest = rest.mid(1);
    // "c:\" alone leaves nothing, giving the home directory without a trailing slash.
    return rest.isEmpty() ? DriveCRoot() : DriveCRoot() + QLatin1Char('/') + rest;
}
