#pragma once
#include <QString>

// The old program's drive "c:\" is the user's home directory.
QString DriveCRoot();
// "c:\Auxiliar.dat" and friends, mapped onto the home directory.
QString MapDriveCPath(const QString& windowsPath);
