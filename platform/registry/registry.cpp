#include "platform/registry/registry.h"

#include "common/gbk_codec.h"
#include "common/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace {

// The query buffer of the original registry call: data that do not fit
// make the query fail, which leaves the buffer empty.
constexpr int query_buffer_size = 250;

QString store_path() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brenmoor"))
        .fileName();
}

// Qt 6.4's QSettings::sync() reports success when the last flush of its file
// fails (a full disk), leaving the store cut or empty. So the change is made
// on a copy in a private folder, that copy is read back from a path no
// QSettings has cached, and only then is the store replaced as a whole.
bool change_store(const std::function<void(QSettings&)>& change) {
    const QString store = store_path();
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString copy_path = work.filePath(QStringLiteral("copy.conf"));
    QFile old(store);
    if (old.exists() &&
        !(old.open(QIODevice::ReadOnly) && write_whole_file(copy_path, old.readAll()).ok()))
        return false;
    QVariantMap expected;
    {
        QSettings copy(copy_path, QSettings::IniFormat);
        change(copy);
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return false;
        for (const QString& key : copy.allKeys())
            expected.insert(key, copy.value(key));
    }
    QFile written(copy_path);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = written.readAll();
    const QString check_path = work.filePath(QStringLiteral("check.conf"));
    if (!write_whole_file(check_path, bytes).ok())
        return false;
    const QSettings check(check_path, QSettings::IniFormat);
    if (check.status() != QSettings::NoError || check.allKeys().size() != expected.size())
        return false;
    for (auto value = expected.cbegin(); value != expected.cend(); ++value)
        if (check.value(value.key()) != value.value())
            return false;
    return QDir().mkpath(QFileInfo(store).absolutePath()) && write_whole_file(store, bytes).ok();
}

} // namespace

QString read_registry_value(const QString& value_name) {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Brenmoor"));
    if (store.status() != QSettings::NoError)
        return {};
    const QVariant value = store.value(value_name);
    if (!value.isValid())
        return {};
    QByteArray data = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                              : encode_gb18030(value.toString());
    if (data.size() > query_buffer_size)
        return {};
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    return decode_gb18030(data);
}

bool write_registry_bytes(const QString& value_name, const QByteArray& bytes) {
    return change_store([&](QSettings& store) { store.setValue(value_name, bytes); });
}

bool write_registry_value(const QString& value_name, const QString& text) {
    QByteArray bytes = encode_gb18030(text);
    bytes.append('\0');
    return write_registry_bytes(value_name, bytes);
}

QString installation_folder_from_registry() {
    // only blanks count, as in the folder text the installer wrote
    const QString text = read_registry_value(QStringLiteral("path"));
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool remove_registry_value(const QString& value_name) {
    return change_store([&](QSettings& store) { store.remove(value_name); });
}
