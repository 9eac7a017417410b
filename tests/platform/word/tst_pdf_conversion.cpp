// convert_to_pdf: LibreOffice headless turns a .docx into PDF, failures are values.

#include "platform/word/pdf_conversion.h"
#include "tests/platform/word/docx_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPdfConversion : public QObject {
    Q_OBJECT

  private slots:
    void input_errors();
    void office_suite_missing();
    void office_suite_fails_data();
    void office_suite_fails();
    void office_suite_arguments();
    void converts_document();
};

void TestPdfConversion::input_errors() {
    QTemporaryDir folder;
    const QString document = folder.filePath(u"a.docx"_s);
    QVERIFY(docx_fixture::write_docx(document, u"<w:p/>"_s));

    const Result<QString> missing_document =
        convert_to_pdf(folder.filePath(u"missing.docx"_s), folder.path());
    QVERIFY(!missing_document.ok());
    QVERIFY(missing_document.error().contains(u"missing.docx"_s));

    // The document is a good one this time, so the folder is the only thing left to complain
    // about, and the message has to name it.
    const Result<QString> missing_folder =
        convert_to_pdf(document, folder.filePath(u"no/such/folder"_s));
    QVERIFY(!missing_folder.ok());
    QVERIFY(missing_folder.error().contains(u"no/such/folder"_s));
}

void TestPdfConversion::office_suite_missing() {
    QTemporaryDir folder;
    const QString document = folder.filePath(u"a.docx"_s);
    QVERIFY(docx_fixture::write_docx(document, u"<w:p/>"_s));

    const QByteArray saved_path = qgetenv("PATH");
    // The folder holds nothing but the document, so a search of the PATH finds no soffice even on
    // a machine where LibreOffice is installed.
    qputenv("PATH", QFile::encodeName(folder.path()));
    const bool available = office_suite_available();
    const Result<QString> result = convert_to_pdf(document, folder.path());
    // Put back before the checks, because a failing QVERIFY returns from the function at once and
    // would leave the later tests with the emptied PATH.
    qputenv("PATH", saved_path);

    QVERIFY(!available);
    QVERIFY(!result.ok());
    QVERIFY(result.error().contains(u"LibreOffice"_s));
    QVERIFY(!QFile::exists(folder.filePath(u"a.pdf"_s)));
}

namespace {

// Puts an executable "soffice" with the given shell script first on the PATH
// for as long as it lives.
class FakeOfficeSuite {
  public:
    // The script becomes the body of a shell program. The file is closed before it is used, since
    // Linux refuses to run a program that is still open for writing, and it needs the owner's
    // execute bit to be found and started.
    explicit FakeOfficeSuite(const QString& script) {
        QFile file(m_folder.filePath(u"soffice"_s));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner);
        }
        m_saved_path = qgetenv("PATH");
        // The system folders follow so that scripts can call sleep and dirname; the fake's own
        // folder comes first and so wins over a real soffice in /usr/bin.
        qputenv("PATH", QFile::encodeName(m_folder.path()) + ":/usr/bin:/bin");
    }
    // Runs before the members are destroyed, so the PATH no longer points to the temporary folder
    // by the time that folder is deleted.
    ~FakeOfficeSuite() { qputenv("PATH", m_saved_path); }
    QString folder() const { return m_folder.path(); }

  private:
    QTemporaryDir m_folder;
    QByteArray m_saved_path;
};

} // namespace

void TestPdfConversion::office_suite_fails_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error_part");

    // With exec the shell is replaced by sleep, so ending the started process ends the sleep as
    // well and leaves no child running for the rest of the minute.
    QTest::newRow("hangs") << u"exec sleep 60"_s << u"秒内未完成"_s;
    // This message goes to standard error and that of the row below to standard output, so the
    // reported error has to draw on both streams.
    QTest::newRow("exits with an error") << u"echo cannot load >&2; exit 3"_s << u"cannot load"_s;
    // LibreOffice itself reports a file it cannot load with exit code 0.
    QTest::newRow("succeeds without a PDF")
        << u"echo Error: source file could not be loaded; exit 0"_s
        << u"source file could not be loaded"_s;
}

void TestPdfConversion::office_suite_fails() {
    QFETCH(QString, script);
    QFETCH(QString, error_part);
    FakeOfficeSuite office(script);
    QTemporaryDir folder;
    const QString document = folder.filePath(u"a.docx"_s);
    QVERIFY(docx_fixture::write_docx(document, u"<w:p/>"_s));

    QElapsedTimer timer;
    timer.start();
    const Result<QString> result = convert_to_pdf(document, folder.path(), 1000);
    // A wide margin for slow machines, yet far below the 60 seconds of the hanging script, so
    // waiting for that script to finish would fail here.
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY(!result.ok());
    QVERIFY2(result.error().contains(error_part), qPrintable(result.error()));
    QVERIFY(!QFile::exists(folder.filePath(u"a.pdf"_s)));
}

// The fake finds its own folder through $0 and records the arguments there. It then shifts them
// away until --outdir comes first, which makes $2 the output folder, and writes a PDF of nine
// bytes into it.
void TestPdfConversion::office_suite_arguments() {
    // The fake writes its arguments, one a line, and a PDF where it was told to.
    FakeOfficeSuite office(
        u"for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/arguments\"\n"
        "while [ \"$1\" != --outdir ]; do shift; done; echo '%PDF-1.4' > \"$2/报告.pdf\""_s);
    QTemporaryDir folder;
    const QString document = folder.filePath(u"报告.docx"_s);
    QVERIFY(docx_fixture::write_docx(document, u"<w:p/>"_s));
    {
        // A PDF left from an earlier conversion must be replaced. The inner block closes the file,
        // so its content is on disk before the conversion starts.
        QFile stale(folder.filePath(u"报告.pdf"_s));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older, longer PDF of the same name");
    }

    const Result<QString> result = convert_to_pdf(document, folder.path());
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QFile pdf(result.value());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The nine bytes must be the entire file: had the old text been kept, or only its beginning
    // overwritten, more would be read.
    QCOMPARE(pdf.readAll(), QByteArray("%PDF-1.4\n"));

    QFile recorded(QDir(office.folder()).filePath(u"arguments"_s));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    // Each echo ends its line, so the split leaves an empty piece after the last argument;
    // skipping it keeps the count at the number of arguments.
    const QStringList arguments =
        QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(arguments.size(), 8);
    // A private profile, not the user's, and the document as an absolute path.
    QVERIFY(arguments.at(0).startsWith(u"-env:UserInstallation=file:///"_s));
    QVERIFY(!arguments.at(0).contains(QDir::homePath() + u"/.config"_s));
    QVERIFY(arguments.contains(u"--headless"_s));
    // The format must directly follow its option, at indexes 3 and 4 of the eight arguments; the
    // document is last, at index 7.
    QCOMPARE(arguments.mid(3, 2), (QStringList{u"--convert-to"_s, u"pdf"_s}));
    QCOMPARE(arguments.last(), QFileInfo(document).absoluteFilePath());
}

void TestPdfConversion::converts_document() {
    if (!office_suite_available())
        QSKIP("LibreOffice (soffice) is not installed");
    QTemporaryDir folder;
    // A leading dash must not turn the file name into an option.
    const QString document = folder.filePath(u"-报告.docx"_s);
    QVERIFY(
        docx_fixture::write_docx(document, u"<w:p><w:r><w:t>全班最高分：98</w:t></w:r></w:p>"_s));
    // A folder apart from the document's, so that the listing below can demand the PDF and nothing
    // else, neither the document nor leftovers of the conversion.
    const QString output = folder.filePath(u"pdf"_s);
    QVERIFY(QDir().mkpath(output));

    const Result<QString> result = convert_to_pdf(document, output);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), QDir(output).filePath(u"-报告.pdf"_s));
    QCOMPARE(QDir(output).entryList(QDir::Files), QStringList{u"-报告.pdf"_s});

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess pdftotext;
    // The final dash sends the text to standard output. Finding the sentence there shows that the
    // PDF holds real text in the right characters and not just a valid file.
    pdftotext.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, result.value(), u"-"_s});
    QVERIFY(pdftotext.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(u"全班最高分：98"_s));
}

QTEST_GUILESS_MAIN(TestPdfConversion)
#include "tst_pdf_conversion.moc"
