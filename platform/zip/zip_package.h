#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The parts of an Office Open XML package (a zip of named parts), held in memory.
// Writing is repeatable byte for byte: "[Content_Types].xml" comes first, the
// other parts keep their order, and every entry gets the same fixed timestamp.
class ZipPackage {
  public:
    // Limits that keep a hostile or broken file from exhausting memory.
    static constexpr qint64 max_file_size = 256LL * 1024 * 1024;
    static constexpr qint64 max_unpacked_size = 512LL * 1024 * 1024;

    bool read_file(const QString& path);
    bool read_data(const QByteArray& zip_data);

    // Writes the package to path completely or not at all.
    bool save(const QString& path);
    // The zip bytes of the package; empty (and error_string() set) on failure.
    QByteArray zip_data();

    QString error_string() const { return m_error; }

    QStringList part_names() const;
    bool contains(const QString& name) const;
    QByteArray part(const QString& name) const;
    // Replaces the part of that name, or appends it as a new part.
    void set_part(const QString& name, const QByteArray& data);
    void remove_part(const QString& name);
    void clear() { m_parts.clear(); }

  private:
    std::vector<std::pair<QString, QByteArray>> m_parts;
    QString m_error;
};
