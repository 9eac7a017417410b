#include "analyzer/ui/results/detail_window.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/module1.h"
#include "desktop_fixture.h"
#include "platform/dialogs/qt_dialogs.h"
#include "platform/sheet/workbook_reader.h"
#include "tests/support/desktop_test.h"
#include "tests/support/modal_keys.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace quorvel;

// The detail window on the X11 desktop: reached from the results window's
// 视图 menu by keyboard, and its export through the real Qt save dialog.
class TestDetailWindowDesktop : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();
    void view_menu_by_keyboard_then_export();

  private:
    form3* open_results();

    QtDialogs m_dialogs;
    FakeDesktop m_desktop;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<ModalKeys> m_boxes;
    QPointer<form3> m_form;
};

void TestDetailWindowDesktop::cleanup() {
    delete m_form;
    m_boxes.reset();
    m_module.reset();
}

// Five students, three questions of 10, 20 and 30 marks, analysed; the
// third goes against the other two.
form3* TestDetailWindowDesktop::open_results() {
    m_module = std::make_unique<Module1>(m_dialogs, m_desktop);
    m_boxes = std::make_unique<ModalKeys>();
    ExamState& exam = m_module->exam;
    exam.course_name = QStringLiteral("高等数学");
    exam.class_name = QStringLiteral("数学2301");
    if (!analyse_three_questions(
            exam, {{8, 15, 18}, {10, 20, 22}, {5, 12, 30}, {9, 16, 25}, {7, 19, 27}}))
        return nullptr;
    m_form = new form3(*m_module);
    if (!DesktopFixture::show_active(m_form))
        return nullptr;
    return m_form;
}

void TestDetailWindowDesktop::view_menu_by_keyboard_then_export() {
    QVERIFY(open_results());
    DesktopFixture::press(m_form, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->view->isVisible(), 5000);
    // The fourth and last item, below the three of before.
    for (int step = 0; step < 3; ++step)
        DesktopFixture::press(m_form, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->view->activeAction(), m_form->detail, 5000);
    DesktopFixture::snapshot(QStringLiteral("detail-view-menu"));
    DesktopFixture::press(m_form, Qt::Key_Return);

    QPointer<DetailWindow> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = m_form->findChild<DetailWindow*>()) && window->isVisible(),
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
    QCOMPARE(window->windowTitle(), QStringLiteral("详细指标"));
    QCOMPARE(window->table->rowCount(), 3);
    DesktopFixture::snapshot(QStringLiteral("detail-window"));

    // The save dialog opens on the suggested name; the teacher goes to the
    // folder and presses Enter. Then the box saying it is done.
    QTemporaryDir folder;
    QString suggested;
    m_boxes->expect(
        {Qt::Key_Return, {}, [&] {
             auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
             if (!dialog)
                 return;
             dialog->setDirectory(folder.path());
             if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                 suggested = name->text();
             DesktopFixture::snapshot(QStringLiteral("detail-save-dialog"));
         }});
    m_boxes->expect(Qt::Key_Return);
    QTest::mouseClick(window->export_button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_boxes->all_answered(), 15000);
    QCOMPARE(m_boxes->forced, 0);
    QCOMPARE(suggested, QStringLiteral("高等数学详细指标.xlsx"));
    const QString path = folder.filePath(QStringLiteral("高等数学详细指标.xlsx"));
    QCOMPARE(m_boxes->texts.last(),
             QStringLiteral("详细指标已保存到“%1”。").arg(QDir::toNativeSeparators(path)));
    WorkbookReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.error_string()));
    QCOMPARE(reader.sheet_names(), QStringList{QStringLiteral("详细指标")});
    // Focus comes back to the detail window after the boxes.
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
}

QUORVEL_DESKTOP_TEST_MAIN(TestDetailWindowDesktop)
#include "tst_detail_window_desktop.moc"
