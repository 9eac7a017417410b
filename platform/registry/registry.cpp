#include "platform/registry/registry.h"

#include "common/gbk_codec.h"

#include <QSettings>

namespace {

// The query buffer of the original registry call: data that do not fit
// make the query fail, which leaves the buffer empty.
constexpr int query_buffer_size = 250;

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
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brenmoor"));
    store.setValue(value_name, bytes);
    store.sync();
    return store.status() == QSettings::NoError;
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
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brenmoor"));
    store.remove(value_name);
    store.sync();
    return store.status() == QSettings::NoError;
}
