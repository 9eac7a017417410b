/*
 * Carries out the dialog interface with Qt widgets, translating requests into Qt's terms and
 * results back into answers, with nullopt for a cancelled dialog. Each dialog takes the active
 * window as its owner and blocks until it is closed. Opening and saving share run_file_dialog,
 * which builds on the filter and folder helpers above it. Preview and printing load the PDF first
 * to check it and count its pages, then hand over to the preview dialog or the print dialog.
 */
#include "platform/dialogs/qt_dialogs.h"

#include "platform/desktop/bgr_colour.h"
#include "platform/dialogs/pdf_preview_dialog.h"
#include "platform/dialogs/pdf_print_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

namespace {

QMessageBox::Icon qt_icon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::none:
        return QMessageBox::NoIcon;
    case MessageIcon::information:
        return QMessageBox::Information;
    case MessageIcon::question:
        return QMessageBox::Question;
    case MessageIcon::exclamation:
        return QMessageBox::Warning;
    case MessageIcon::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton qt_button(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::ok:
        return QMessageBox::Ok;
    case MessageAnswer::cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::yes:
        return QMessageBox::Yes;
    case MessageAnswer::no:
        return QMessageBox::No;
    case MessageAnswer::retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

// Button captions in the program's language, whatever the system locale.
QString caption_of(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::ok:
        return QStringLiteral("确定");
    case MessageAnswer::cancel:
        return QStringLiteral("取消");
    case MessageAnswer::yes:
        return QStringLiteral("是(&Y)");
    case MessageAnswer::no:
        return QStringLiteral("否(&N)");
    case MessageAnswer::retry:
        return QStringLiteral("重试(&R)");
    }
    return {};
}

// Qt writes a filter as "description (pattern pattern)".
QStringList qt_name_filters(const QString& filter) {
    QStringList result;
    for (const FilterEntry& entry : parse_filter(filter)) {
        // Patterns are separated by semicolons in the request and by spaces in Qt, so
        // "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
        const QString patterns = QString(entry.pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description such as "Text (*.txt)" already names its pattern and is used unchanged, so
        // the pattern isn't shown twice.
        if (entry.description.contains(QLatin1Char('(') + entry.pattern + QLatin1Char(')')))
            result.append(entry.description);
        else
            result.append(entry.description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result;
}

// The extension of a filter entry's first pattern, "*.docx" gives "docx".
QString suffix_of(const QString& filter, int index) {
    const QList<FilterEntry> entries = parse_filter(filter);
    // The index counts from 1, and one outside the list gives no extension.
    if (index < 1 || index > entries.size())
        return {};
    // Only the first pattern counts: "*.jpg;*.jpeg" gives "jpg". A pattern like "*.*" has a second
    // star and gives nothing, since "*" can't be added to a name.
    const QString pattern = entries[index - 1].pattern.section(QLatin1Char(';'), 0, 0);
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.count(QLatin1Char('*')) != 1)
        return {};
    return pattern.mid(2);
}

// Without a folder of its own a dialog starts in the user's documents, not
// wherever the program happened to be started.
QString starting_folder(const QString& folder) {
    if (!folder.isEmpty())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder doesn't exist.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A file dialog accepted while its name completer is open closes in Qt's
// popup mode, which ignores the owner's activation: the owner shows as active
// but gets no keys until clicked. Once the dialog is gone, an owner that
// holds the system focus is made Qt's active window again.
void reactivate_owner_later(QWidget* owner) {
    if (!owner)
        return;
    // Waits for the next turn of the event loop. Passing owner as the context drops the call if
    // the owner is destroyed before then.
    QTimer::singleShot(0, owner, [owner] {
        // Another active window or an open popup has taken over properly and must not lose its
        // place.
        if (QApplication::activeWindow() || QApplication::activePopupWidget())
            return;
        if (owner->windowHandle() && owner->windowHandle() == QGuiApplication::focusWindow())
            QApplication::setActiveWindow(owner);
    });
}

std::optional<QString> run_file_dialog(const FileRequest& request, QFileDialog::AcceptMode mode) {
    // Read before the dialog opens, because once it is shown the dialog itself is the active
    // window.
    QWidget* owner = QApplication::activeWindow();
    // declared first, so it runs once the dialog is gone
    const auto reactivate = qScopeGuard([owner] { reactivate_owner_later(owner); });
    QFileDialog dialog(owner, request.title, starting_folder(request.folder));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    const QStringList filters = qt_name_filters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index outside the list picks the nearest filter: 5 with two filters selects the
        // second, 0 the first.
        const int index = qBound(1, request.filter_index, int(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (mode == QFileDialog::AcceptSave) {
        // The extension comes from the filter the request starts with, and Qt adds it only to
        // names typed without one.
        if (request.add_extension)
            dialog.setDefaultSuffix(suffix_of(request.filter, request.filter_index));
        if (!request.ask_before_overwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!request.file_name.isEmpty())
        dialog.selectFile(request.file_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

MessageAnswer QtDialogs::message_box(const MessageRequest& request) {
    QMessageBox box(qt_icon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The buttons list is filled in the same order as answers, so one index serves both, for the
    // default button and for the one clicked.
    const QList<MessageAnswer> answers = answers_of(request.buttons);
    QList<QAbstractButton*> buttons;
    for (MessageAnswer answer : answers) {
        QPushButton* button = box.addButton(qt_button(answer));
        // Replaces the caption only; the button keeps the standard role Qt gave it.
        button->setText(caption_of(answer));
        buttons.append(button);
    }
    const int index = qBound(1, request.default_button, int(buttons.size())) - 1;
    box.setDefaultButton(static_cast<QPushButton*>(buttons[index]));
    box.exec();
    const int clicked = int(buttons.indexOf(box.clickedButton()));
    // A box without a cancel button answers with its last button: no for yes_no, and ok for a lone
    // OK button.
    if (clicked < 0) // closed with Escape or the close box
        return answers.contains(MessageAnswer::cancel) ? MessageAnswer::cancel : answers.last();
    return answers[clicked];
}

std::optional<QString> QtDialogs::input_box(const QString& prompt, const QString& title,
                                            const QString& default_text) {
    // Tells a cancelled box from one accepted with empty text, since getText returns an empty
    // string for both.
    bool accepted = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                               QLineEdit::Normal, default_text, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::open_file(const FileRequest& request) {
    return run_file_dialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::save_file(const FileRequest& request) {
    return run_file_dialog(request, QFileDialog::AcceptSave);
}

std::optional<std::uint32_t> QtDialogs::choose_colour(std::uint32_t initial, bool /*full_open*/) {
    // Qt's colour dialog always shows its custom-colour part.
    const QColor chosen =
        QColorDialog::getColor(colour_from_bgr(initial), QApplication::activeWindow());
    // Qt reports a cancelled colour dialog as an invalid colour, which keeps black available as a
    // real choice.
    if (!chosen.isValid())
        return std::nullopt;
    return bgr_from_colour(chosen);
}

std::optional<QString> QtDialogs::browse_folder(const QString& title, const QString& start_folder) {
    const QString folder =
        QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start_folder);
    // An empty path is how Qt reports that no folder was chosen.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool QtDialogs::print_preview(const QString& pdf_path, const QString& title) {
    // Declared before the preview, so it is destroyed after the view that shows it.
    QPdfDocument document;
    // A document without pages is refused here, because the preview sizes itself by page 0 and
    // clamps to the last page.
    if (document.load(pdf_path) != QPdfDocument::Error::None || document.pageCount() == 0)
        return false;
    PdfPreviewDialog preview(&document, QApplication::activeWindow());
    preview.setWindowTitle(title);
    // The lambda captures locals by reference, which holds because exec below keeps them alive
    // while the preview is open. The page is read at the moment of the request, and the preview
    // stays open after printing.
    QObject::connect(&preview, &PdfPreviewDialog::print_requested, &preview, [&] {
        print_pdf_with_dialog(pdf_path, document.pageCount(), preview.current_page(), &preview);
    });
    preview.exec();
    // Means that the preview was shown, whether or not anything was printed from it.
    return true;
}

bool QtDialogs::print_document(const QString& pdf_path) {
    QPdfDocument document;
    if (document.load(pdf_path) != QPdfDocument::Error::None || document.pageCount() == 0)
        return false;
    // There is no preview to take a page from, so "current page" in the print dialog means the
    // first one.
    return print_pdf_with_dialog(pdf_path, document.pageCount(), 0, QApplication::activeWindow());
}

void install_chinese_qt_translations() {
    // Needs the application object to exist. An installed translator must stay alive while it is
    // in use, so the application owns it; one that fails to load is deleted and Qt keeps its own
    // texts.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
