/*
 * Runs start_quorvel against a registry value and template file prepared in temporary folders,
 * then checks the run state, windows and dialogs it leaves behind. The table test covers accepted
 * and refused starts, and the other test follows an accepted start until closing the entry form
 * triggers the clean-up. The registry value and the template must be in place before start_quorvel
 * is called, since its result depends on both.
 */
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "analyzer/ui/startup/startup.h"
#include "form_fixture.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;

// Start-up: the installation folder from the registry and the template check.
class TestStartup : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void template_check_data();
    void template_check();
    void closing_entry_form_runs_cleanup();

  private:
    std::unique_ptr<QTemporaryDir> m_config;
};

// Qt Test calls this before each test and each data row, so user-scope native settings opened
// afterwards go to a fresh folder. The member keeps that folder alive, because QTemporaryDir
// removes it on destruction.
void TestStartup::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config->path());
}

void TestStartup::template_check_data() {
    QTest::addColumn<QString>("registry_suffix"); // after the folder; "-" for no value
    QTest::addColumn<bool>("template_there");
    QTest::addColumn<bool>("starts");

    QTest::newRow("template present") << QString() << true << true;
    QTest::newRow("folder with trailing blanks") << QStringLiteral("   ") << true << true;
    QTest::newRow("template missing") << QString() << false << false;
    // The template exists here, so the refusal can only come from the absent registry value.
    QTest::newRow("no registry value") << QStringLiteral("-") << true << false;
}

void TestStartup::template_check() {
    QFETCH(QString, registry_suffix);
    QFETCH(bool, template_there);
    QFETCH(bool, starts);

    FormFixture fixture;
    fixture.desktop.current_menu_colour = 0x00D4D0C8;
    const QString folder = fixture.folder.path();
    // Two leading blanks are written in each row that has a value, so the app_path check below
    // also proves that blanks are removed at both ends.
    if (registry_suffix != QStringLiteral("-"))
        QVERIFY(write_registry_value(QStringLiteral("path"),
                                     QStringLiteral("  ") + folder + registry_suffix));
    // An empty file is enough for the check to pass; its content plays no part.
    if (template_there) {
        QFile file(folder + QStringLiteral("/Quorvel表.docx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    WindowController& windows = fixture.open_windows();
    QCOMPARE(start_quorvel(*fixture.module, *windows.course_form()), starts);
    Module1& module = *fixture.module;
    QCOMPARE(module.run.saved_menu_color, 0x00D4D0C8u);
    // no workbook is made at start
    QCOMPARE(module.run.workbook_made[0], std::int16_t(0));
    QCOMPARE(module.run.workbook_made[1], std::int16_t(0));
    QVERIFY(windows.course_form());
    QVERIFY(windows.entry_form());
    QVERIFY(!windows.entry_form()->isVisible());
    QCOMPARE(windows.course_form()->isVisible(), starts);
    if (starts) {
        QCOMPARE(module.run.app_path, folder);
        QVERIFY(fixture.dialogs.calls.isEmpty());
        return;
    }
    const QList<MessageRequest> shown = fixture.dialogs.messages();
    // The size is compared first because QCOMPARE leaves the test on failure, which keeps shown[0]
    // from indexing an empty list.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("文件丢失"));
    QCOMPARE(shown[0].text,
             QStringLiteral("由于应用程序目录下无“Quorvel表.docx”，程序即将退出。\n\r"
                            "将文件路径恢复到安装路径或重安装。"));
    QCOMPARE(shown[0].icon, MessageIcon::information);
    QCOMPARE(shown[0].buttons, MessageButtons::ok);
    // ended at once: no clean-up ran
    QVERIFY(!module.cleanup_done);
    QCOMPARE(fixture.desktop.menu_colour_sets, 0);
}

void TestStartup::closing_entry_form_runs_cleanup() {
    FormFixture fixture;
    QFile file(fixture.folder.path() + QStringLiteral("/Quorvel表.docx"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(write_registry_value(QStringLiteral("path"), fixture.folder.path()));
    WindowController& windows = fixture.open_windows();
    QVERIFY(start_quorvel(*fixture.module, *windows.course_form()));
    Module1& module = *fixture.module;
    // The course form is hidden beforehand, so the later visibility check shows that closing the
    // entry form does not bring it back.
    windows.course_form()->hide();
    windows.entry_form()->show();
    windows.entry_form()->close();
    QVERIFY(module.cleanup_done);
    QVERIFY(!windows.course_form()->isVisible());
    QCOMPARE(fixture.program_ends, 1);
    QCOMPARE(fixture.desktop.menu_colour_sets, 1);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
