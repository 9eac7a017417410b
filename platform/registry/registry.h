#pragma once

#include <QString>

// The program's one registry value, HKEY_CURRENT_USER\software\Brenmoor,
// kept here in the per-user settings file "Brenmoor.conf". The installer
// writes it and the analysis program reads it.

// Text of the named value: the bytes before the first NUL of a 250-byte
// buffer, decoded from the ANSI code page; empty when the store, the key
// or the value is missing or unreadable, or the data do not fit the buffer.
QString read_registry_value(const QString& value_name);

// Stores the text as ANSI bytes with their terminating NUL. False when the
// settings file cannot be written.
bool write_registry_value(const QString& value_name, const QString& text);

// Removes the value; false when the settings file cannot be written.
bool remove_registry_value(const QString& value_name);

// The raw bytes of a value, for callers that need to store exactly what a
// Windows registry would hold.
bool write_registry_bytes(const QString& value_name, const QByteArray& bytes);

// The installation folder the installer recorded: the value "path" without
// leading and trailing blanks.
QString installation_folder_from_registry();
