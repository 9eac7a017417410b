#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct zip;

// The entries of a zip file read straight from the disk, one at a time: a
// grade sheet's worksheet is read in pieces, so that a sheet of a million
// rows is never held whole (platform/zip holds every part in memory, which
// suits the documents the program writes itself).
class ZipEntryReader {
  public:
    // Most a single entry may unpack to: a broken or hostile file stops here.
    static constexpr qint64 max_entry_size = 512LL * 1024 * 1024;

    ZipEntryReader();
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    Status open(const QString& path);
    bool contains(const QString& name) const;
    // The whole entry; refused when it unpacks to more than size_limit.
    Result<QByteArray> read(const QString& name, qint64 size_limit) const;
    // Hands the unpacked bytes to take in pieces; take returns false to stop
    // early (the entry is then not read on).
    Status stream(const QString& name, const std::function<bool(const QByteArray&)>& take) const;

  private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> m_archive;
};
