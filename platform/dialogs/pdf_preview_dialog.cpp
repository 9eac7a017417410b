/*
 * Shows a PDF in a page view under a tool bar for paging, zooming and printing. Paging from the
 * buttons and the page box runs through go_to_page, which moves the view's navigator, and
 * show_page_state then copies the navigator's page back into the tool bar. Zoom steps run through
 * set_zoom_factor, which keeps the zoom box in line with the view. Printing is left to whoever
 * listens to print_requested. The document is borrowed, so it must outlive the dialog.
 */
#include "platform/dialogs/pdf_preview_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The fixed zoom steps of the zoom box and the zoom buttons, after its two
// fitting choices.
constexpr qreal zoom_steps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
// Positions in the zoom box. They must match the order in which build_tool_bar adds the items,
// with the steps following the two fitting choices.
constexpr int fit_width_index = 0;
constexpr int fit_page_index = 1;
constexpr int first_step_index = 2;

} // namespace

PdfPreviewDialog::PdfPreviewDialog(QPdfDocument* document, QWidget* parent)
    : QDialog(parent), m_document(document), m_view(new QPdfView(this)) {
    setWindowTitle(QStringLiteral("打印预览"));
    m_view->setDocument(document);
    m_view->setPageMode(QPdfView::PageMode::SinglePage);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(1.0);
    m_view->setDocumentMargins(QMargins(12, 12, 12, 12));

    // Must come before the layout, which finds the bar as a child of this dialog, and before
    // show_page_state, which uses the page box and the label created there.
    build_tool_bar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(findChild<QToolBar*>());
    layout->addWidget(m_view, 1);

    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &PdfPreviewDialog::show_page_state);
    // The navigator signals only changes, so the first page has to be written into the tool bar by
    // hand.
    show_page_state();

    // a whole page at 100 % where the screen has room for it
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() * 0.9 : QSize(900, 1000);
    // PDF sizes are in points, 72 to the inch. At 96 dots per inch an A4 page 595 points wide
    // comes to about 793 pixels, and the window asks for 853 before it is limited to the room on
    // the screen.
    const qreal pixels_per_point = (screen ? screen->logicalDotsPerInch() : 96.0) / 72.0;
    const QSize page = (document->pagePointSize(0) * pixels_per_point).toSize();
    resize(QSize(page.width() + 60, page.height() + 110).boundedTo(room));
    m_view->setFocus();
}

void PdfPreviewDialog::build_tool_bar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Adds a text button with its shortcuts and names the first of them in the tooltip. An action
    // with no keys keeps its default tooltip.
    auto add = [this, bar](const QString& text, const QList<QKeySequence>& keys, auto slot) {
        QAction* action = bar->addAction(text);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        if (!keys.isEmpty())
            action->setToolTip(text + QStringLiteral(" (") +
                               keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    add(QStringLiteral("首页"), {QKeySequence(Qt::CTRL | Qt::Key_Home)}, [this] { go_to_page(0); });
    add(QStringLiteral("上一页"), {QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        [this] { go_to_page(current_page() - 1); });
    m_page_box = new QSpinBox(bar);
    // The upper end is at least 1, so the range stays valid for a document without pages.
    m_page_box->setRange(1, qMax(1, m_document->pageCount()));
    m_page_box->setAccessibleName(QStringLiteral("页码"));
    // Connected after setRange, which lifts the box from 0 to 1 and would otherwise call
    // go_to_page while m_page_count is still null.
    connect(m_page_box, &QSpinBox::valueChanged, this, [this](int page) { go_to_page(page - 1); });
    bar->addWidget(new QLabel(QStringLiteral(" 第 "), bar));
    bar->addWidget(m_page_box);
    m_page_count = new QLabel(bar);
    bar->addWidget(m_page_count);
    add(QStringLiteral("下一页"), {QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        [this] { go_to_page(current_page() + 1); });
    add(QStringLiteral("末页"), {QKeySequence(Qt::CTRL | Qt::Key_End)},
        [this] { go_to_page(m_document->pageCount() - 1); });
    bar->addSeparator();

    add(QStringLiteral("缩小"), {QKeySequence::ZoomOut}, &PdfPreviewDialog::zoom_out);
    m_zoom_box = new QComboBox(bar);
    m_zoom_box->addItem(QStringLiteral("适合宽度"));
    m_zoom_box->addItem(QStringLiteral("整页"));
    for (qreal step : zoom_steps)
        m_zoom_box->addItem(QStringLiteral("%1%").arg(qRound(step * 100)));
    m_zoom_box->setAccessibleName(QStringLiteral("显示比例"));
    m_zoom_box->setCurrentIndex(first_step_index + 2); // 100 %
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not lead back into zoom_chosen.
    connect(m_zoom_box, &QComboBox::activated, this, &PdfPreviewDialog::zoom_chosen);
    bar->addWidget(m_zoom_box);
    add(QStringLiteral("放大"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        &PdfPreviewDialog::zoom_in);
    bar->addSeparator();

    add(QStringLiteral("打印…"), {QKeySequence::Print}, [this] { emit print_requested(); });
    add(QStringLiteral("关闭"), {}, &QDialog::reject);
}

int PdfPreviewDialog::current_page() const {
    return m_view->pageNavigator()->currentPage();
}

void PdfPreviewDialog::go_to_page(int page) {
    // Pages past either end are clamped: going back from page 0 asks for -1 and stays on 0. This
    // needs a document with at least one page.
    page = qBound(0, page, m_document->pageCount() - 1);
    if (page != current_page())
        m_view->pageNavigator()->jump(page, QPointF(), m_view->pageNavigator()->currentZoom());
    show_page_state();
}

qreal PdfPreviewDialog::zoom_factor() const {
    return m_view->zoomFactor();
}

void PdfPreviewDialog::set_zoom_factor(qreal factor) {
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(factor);
    const QSignalBlocker blocker(m_zoom_box);
    // An exact comparison is enough for values taken from the table itself. Another factor, 1.1
    // say, matches no step and leaves the box without a selection.
    const auto step = std::find(std::begin(zoom_steps), std::end(zoom_steps), factor);
    if (step != std::end(zoom_steps))
        m_zoom_box->setCurrentIndex(first_step_index + int(step - std::begin(zoom_steps)));
    else
        m_zoom_box->setCurrentIndex(-1);
}

void PdfPreviewDialog::zoom_in() {
    // Takes the first step above the current factor, so 1.1 goes to 1.25 and 3.0 stays. The small
    // tolerance keeps a rounding difference from counting as a step.
    for (qreal step : zoom_steps)
        if (step > zoom_factor() + 1e-6) {
            set_zoom_factor(step);
            return;
        }
}

void PdfPreviewDialog::zoom_out() {
    // Searches from the largest step down, so 1.1 goes to 1.0 and 0.5 stays.
    for (auto step = std::rbegin(zoom_steps); step != std::rend(zoom_steps); ++step)
        if (*step < zoom_factor() - 1e-6) {
            set_zoom_factor(*step);
            return;
        }
}

// Index 4 is the third step, zoom_steps[2], which is 1.0. A negative index changes nothing.
void PdfPreviewDialog::zoom_chosen(int index) {
    if (index == fit_width_index)
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    else if (index == fit_page_index)
        m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    else if (index >= first_step_index)
        set_zoom_factor(zoom_steps[index - first_step_index]);
}

void PdfPreviewDialog::show_page_state() {
    // Without the blocker setValue would emit valueChanged and call go_to_page, which calls this
    // method again.
    const QSignalBlocker blocker(m_page_box);
    m_page_box->setValue(current_page() + 1);
    m_page_count->setText(QStringLiteral(" 页，共 %1 页 ").arg(m_document->pageCount()));
}
