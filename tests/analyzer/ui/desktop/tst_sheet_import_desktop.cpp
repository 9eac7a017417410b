/*
 * Loads a workbook into Form2 through the real file dialog and checks both outcomes: accepted when
 * the question and student counts match, refused when they don't. start_entry() builds a fixture
 * with the wanted counts, sheet_in_folder() puts the workbook into that fixture's folder, and keys
 * queued in its boxes answer the dialogs that the import button opens. The fixture must therefore
 * exist before the path is asked for, and the answers must be queued before the click.
 */
#include "analyzer/ui/entry/form2.h"
#include "desktop_fixture.h"
#include "tests/support/desktop_test.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quorvel;

// A grade sheet imported through the real open dialog on the X11 desktop:
// the dialog offers the sheets, a sheet loads as a score file does, and one
// of another course is refused with a box, nothing loaded.
class TestSheetImportDesktop : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();
    void a_sheet_loads_like_a_score_file();
    void a_sheet_of_another_course_loads_nothing();

  private:
    Form2* start_entry(int questions, int students);
    QString sheet_in_folder() const;

    std::unique_ptr<DesktopFixture> m_run;
    // Points to the form supplied by m_run, so it is valid only until the fixture is reset.
    Form2* m_form = nullptr;
};

void TestSheetImportDesktop::cleanup() {
    m_run.reset();
    m_form = nullptr;
}

Form2* TestSheetImportDesktop::start_entry(int questions, int students) {
    m_run = std::make_unique<DesktopFixture>();
    m_form = m_run->show_entry_form(questions, students);
    return m_form;
}

// The LibreOffice workbook of five students, under a name the keyboard can type.
QString TestSheetImportDesktop::sheet_in_folder() const {
    // Lies in the folder of the current fixture, so start_entry() has to run first.
    const QString path = m_run->folder.filePath(QStringLiteral("class.xlsx"));
    QFile::copy(
        QStringLiteral(QUORVEL_SOURCE_DIR "/tests/platform/sheet/fixtures/libreoffice-class.xlsx"),
        path);
    return path;
}

void TestSheetImportDesktop::a_sheet_loads_like_a_score_file() {
    // Three questions and five students are the workbook's own counts, which the import compares
    // with these.
    QVERIFY(start_entry(3, 5));
    const QString path = sheet_in_folder();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1[0]->hasFocus(), 5000);

    QStringList filters;
    // The callback runs while the dialog is open and picks the second filter, the one for sheets.
    // value(1) gives an empty string if there is no second filter, and the comparison of the
    // filters below then reports it.
    m_run->boxes.expect({Qt::Key_Return, path, [&filters] {
                             auto* dialog =
                                 qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                             if (!dialog)
                                 return;
                             filters = dialog->nameFilters();
                             dialog->selectNameFilter(filters.value(1));
                             DesktopFixture::snapshot(QStringLiteral("sheet-import-dialog"));
                         }});
    QTest::mouseClick(m_form->indata, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QCOMPARE(filters, (QStringList{QStringLiteral("文本文件(*.txt)"),
                                   QStringLiteral("成绩表(*.xlsx *.xls *.csv *.tsv)")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Label5->text(), QStringLiteral("数据导入成功！"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->analyse->hasFocus(), 5000);
    DesktopFixture::snapshot(QStringLiteral("entry-after-sheet-import"));
    QVERIFY(m_form->analyse->isEnabled());
    QVERIFY(!m_form->indata->isEnabled());
    QCOMPARE(m_form->Text1[2]->text(), QStringLiteral("30"));
    QCOMPARE(m_form->Combo1[1]->count(), 5);
    // Index 4 is the fifth student, so the names came along with the scores down to the last row.
    QCOMPARE(m_run->module->session.identifiers().value(4), QStringLiteral("钱七"));
    QCOMPARE(m_run->boxes.forced, 0);
}

void TestSheetImportDesktop::a_sheet_of_another_course_loads_nothing() {
    // One student fewer than the workbook holds, so the counts disagree although the questions
    // match.
    QVERIFY(start_entry(3, 4));
    const QString path = sheet_in_folder();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1[0]->hasFocus(), 5000);
    // Answers are queued in the order the boxes appear: first the file dialog, then the message of
    // refusal.
    m_run->boxes.expect({Qt::Key_Return, path, {}});
    m_run->boxes.expect(Qt::Key_Return); // the message
    QTest::mouseClick(m_form->indata, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QCOMPARE(m_run->boxes.texts.last(),
             QStringLiteral("表中有3题、5名学生，与输入的题数和考生数不符。"));
    // The import can be tried again, and neither score lists nor full marks were touched before
    // the refusal.
    QVERIFY(m_form->indata->isEnabled());
    QCOMPARE(m_form->Combo1[0]->count(), 0);
    QCOMPARE(m_form->Text1[0]->text(), QString());
    QCOMPARE(m_run->boxes.forced, 0);
}

QUORVEL_DESKTOP_TEST_MAIN(TestSheetImportDesktop)
#include "tst_sheet_import_desktop.moc"
