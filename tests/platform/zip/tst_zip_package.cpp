// ZipPackage: reading and writing zip packages, repeatable output, safe saving.

#include "platform/zip/zip_package.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a separate test. The slots share no members: each builds its
// own packages, and those that save use their own temporary folder, so none depends on an earlier
// one.
class TestZipPackage : public QObject {
    Q_OBJECT

  private slots:
    void round_trip();
    void output_is_repeatable();
    void save_errors();
    void save_replaces_completely();
};

namespace {

// Covers the awkward inputs: the content types are added third, not first, one part is empty and
// one is binary. The image gives its length of 10 (8 signature bytes and 2 zeros) because a
// QByteArray built from the bare literal would stop at the first zero and lose both.
ZipPackage sample_package() {
    ZipPackage package;
    package.set_part(u"word/document.xml"_s, "<w:document>试题号</w:document>");
    package.set_part(u"_rels/.rels"_s, "<Relationships/>");
    package.set_part(u"[Content_Types].xml"_s, "<Types/>");
    package.set_part(u"word/media/image1.png"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    package.set_part(u"word/empty.xml"_s, QByteArray());
    return package;
}

} // namespace

// Setting a part again must replace its bytes and keep its place: the relationships part is still
// listed right after the document, and once.
void TestZipPackage::round_trip() {
    ZipPackage package = sample_package();
    package.set_part(u"_rels/.rels"_s, "<Relationships>replaced</Relationships>");
    const QByteArray zip = package.zip_data();
    QVERIFY2(!zip.isEmpty(), qPrintable(package.error_string()));

    ZipPackage read;
    QVERIFY2(read.read_data(zip), qPrintable(read.error_string()));
    // The content types come first, as readers that stream the zip expect.
    QCOMPARE(read.part_names(),
             (QStringList{u"[Content_Types].xml"_s, u"word/document.xml"_s, u"_rels/.rels"_s,
                          u"word/media/image1.png"_s, u"word/empty.xml"_s}));
    for (const QString& name : package.part_names())
        QCOMPARE(read.part(name), package.part(name));
    QCOMPARE(read.part(u"_rels/.rels"_s), QByteArray("<Relationships>replaced</Relationships>"));

    read.remove_part(u"word/empty.xml"_s);
    // Checked with contains() because part() also gives empty bytes for a missing name, so it
    // could not tell a removed part from an empty one.
    QVERIFY(!read.contains(u"word/empty.xml"_s));
    QVERIFY(read.part(u"no/such/part"_s).isEmpty());
}

void TestZipPackage::output_is_repeatable() {
    ZipPackage package = sample_package();
    const QByteArray first = package.zip_data();
    QVERIFY(!first.isEmpty());
    QCOMPARE(package.zip_data(), first);

    // The timestamps are fixed, not the local time of the build machine.
    const QByteArray saved_tz = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    // The C library rereads TZ here; changing the variable alone need not affect later local time
    // conversions.
    tzset();
    const QByteArray in_shanghai = package.zip_data();
    qputenv("TZ", "America/Los_Angeles");
    tzset();
    const QByteArray in_los_angeles = package.zip_data();
    // A null value means TZ was unset, which differs from set but empty, so it is unset again.
    if (saved_tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved_tz);
    // The zone is restored before the comparisons because a failing QCOMPARE returns at once and
    // would leave later tests in the wrong zone.
    tzset();
    QCOMPARE(in_shanghai, first);
    QCOMPARE(in_los_angeles, first);
}

void TestZipPackage::save_errors() {
    QTemporaryDir folder;
    ZipPackage empty;
    QVERIFY(!empty.save(folder.filePath(u"empty.docx"_s)));
    QVERIFY(!empty.error_string().isEmpty());
    // A refused save must not leave a file behind either.
    QVERIFY(!QFile::exists(folder.filePath(u"empty.docx"_s)));

    ZipPackage package = sample_package();
    const QString in_missing_folder = folder.filePath(u"no/such/folder/out.docx"_s);
    QVERIFY(!package.save(in_missing_folder));
    QVERIFY(package.error_string().contains(in_missing_folder));
}

void TestZipPackage::save_replaces_completely() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"报告.docx"_s);
    {
        // The inner scope closes the file, flushing its bytes to disk before save() replaces it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'o')); // longer than the new file
    }
    ZipPackage package = sample_package();
    QVERIFY2(package.save(path), qPrintable(package.error_string()));
    ZipPackage read;
    QVERIFY2(read.read_file(path), qPrintable(read.error_string()));
    QCOMPARE(read.part(u"word/document.xml"_s), package.part(u"word/document.xml"_s));
    // Only the document itself is left in the folder: no temporary file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"报告.docx"_s});
}

QTEST_GUILESS_MAIN(TestZipPackage)
#include "tst_zip_package.moc"
