#pragma once

#include <QString>

// Why a file could not be read or written, in the program's language: Qt's
// file classes report their errors only in English, so the reason is found
// from the file, its folder and the disk.

// Why the file cannot be opened for reading.
QString read_failure_reason(const QString& path);

// Why writing size bytes to path failed.
QString save_failure_reason(const QString& path, qint64 size);
