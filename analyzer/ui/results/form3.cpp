/*
 * Builds the results window and joins the exam's data to the charts, the report, printing and the
 * spreadsheet chart. The constructor builds menus, toolbar and panels, and Form_Load fills them
 * from the exam in Module1. Menu items and toolbar labels lead to the same click handlers. Colours
 * and fill style are members that each chart drawing reads. Saving, previewing and printing share
 * one path: savereportpic provides the picture, makereport builds m_report with it, and the caller
 * saves or converts the result.
 */
#include "analyzer/ui/results/form3.h"

#include "analyzer/core/charts/chart_painter.h"
#include "analyzer/core/charts/histogram_chart.h"
#include "analyzer/core/charts/line_chart.h"
#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/report_document.h"
#include "analyzer/core/office/report_file_name.h"
#include "analyzer/core/stats/band_counts.h"
#include "analyzer/core/stats/extended_of_exam.h"
#include "analyzer/core/texts/indicator_texts.h"
#include "analyzer/ui/results/cause_panel.h"
#include "analyzer/ui/results/chart_picture.h"
#include "analyzer/ui/results/detail_window.h"
#include "analyzer/ui/results/toolbar_pictures.h"
#include "analyzer/ui/startup/module1.h"
#include "common/numeric.h"
#include "common/temp_paths.h"
#include "platform/desktop/bgr_colour.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sheet/chart_renderer.h"
#include "platform/widgets/twips.h"
#include "platform/word/pdf_conversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace quorvel {

namespace {

// Window geometry, in twips.
constexpr double form_width = 12600;
constexpr double form_height = 8520;
// Colours are numbers with red in the lowest byte and blue in the third, so 0x000000FF is red and
// 0x00FF0000 is blue; colour_from_bgr makes a QColor of them.
constexpr std::uint32_t window_background = 0x00EDEBEB;
constexpr std::uint32_t red = 0x000000FF;
constexpr std::uint32_t blue = 0x00FF0000;

// The left edges form groups of three, three and two, and the grooves drawn by drawtoolframe at
// 1310 and 2580 lie in the gaps. The first group ends at 915 + 293 = 1208 and the second starts at
// 1410.
constexpr std::array<double, 8> toolbar_lefts = {135, 525, 915, 1410, 1815, 2205, 2715, 3105};
constexpr double toolbar_top = 105;
constexpr double toolbar_button = 293;

// Indexed like Picture4, the bitmaps from 103 up and the cases of Picture4_Click, so a button that
// changes places has to do so in all of them.
const std::array<const char16_t*, 8> toolbar_tips = {
    u"打开已有文档", u"生成并保存分析结果", u"生成预览", u"图象颜色",
    u"填充样式",     u"坐标颜色",           u"返回",     u"退出",
};

// The caption and the hourglass while a report is made or turned into PDF.
void show_busy(QWidget* window, bool busy) {
    // Override cursors are stacked, so each call with true needs exactly one with false, on the
    // failure paths too.
    if (busy) {
        window->setWindowTitle(QStringLiteral("正在生成文档，请稍等……"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        window->setWindowTitle(QStringLiteral("分析结果"));
    }
}

// Shows the chart workbook in the teacher's spreadsheet application, and says
// so when none takes it: at once, or when the launcher gives up later.
void open_chart_workbook(Module1& module, QObject* context, const QString& workbook) {
    // Keeps its own copy of the path, because it may run after this function has returned; the
    // module is held by reference and has to live until then.
    const auto tell_failure = [&module, workbook] {
        module.dialogs.show_message(
            QStringLiteral("图表已保存为“%1”，但没有找到能打开它的电子表格程序。").arg(workbook),
            MessageIcon::information, QStringLiteral("提示"));
    };
    if (!module.desktop.open_document(workbook, context, tell_failure))
        tell_failure();
}

QFont font_of_size(double points, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A line is a frame filled with its palette's Window colour. The fill shows only because
// autoFillBackground is on, and set_line_colour relies on that too.
QFrame* make_line(QWidget* parent, const QColor& colour) {
    auto* line = new QFrame(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

void set_line_colour(QFrame* line, const QColor& colour) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
}

// A line control from (x1, y1) to (x2, y2), horizontal or vertical, in twips.
void place_line(QFrame* line, double x1, double y1, double x2, double y2) {
    // The end points may come in either order. A horizontal or vertical line is one pixel thick,
    // and the lower bound of 1 keeps a very short line visible after the conversion. From (75, 60)
    // to (478, 60) it is one pixel high and, at 15 twips to a pixel, about 27 long.
    const int left = twips_to_px(std::min(x1, x2));
    const int top = twips_to_px(std::min(y1, y2));
    const int width = std::max(1, twips_to_px(std::abs(x2 - x1)));
    const int height = std::max(1, twips_to_px(std::abs(y2 - y1)));
    line->setGeometry(left, top, x1 == x2 ? 1 : width, y1 == y2 ? 1 : height);
}

} // namespace

form3::~form3() = default;

// The order of the build steps matters: build_panels connects the savecause action that
// build_menus creates, and Form_Load puts texts, pictures and icons on widgets and actions from
// all three.
form3::form3(Module1& module) : m_module(module) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("分析结果"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_surface = new QWidget(this);
    m_surface->setAutoFillBackground(true);
    QPalette palette = m_surface->palette();
    palette.setColor(QPalette::Window, colour_from_bgr(window_background));
    m_surface->setPalette(palette);
    // Without tracking, moves arrive only while a mouse button is held, and the toolbar frame
    // would stay after the pointer has left a button.
    m_surface->setMouseTracking(true);
    m_surface->installEventFilter(this);
    // This decides the window's size as well, since the layout constraint below holds the window
    // at its size hint.
    m_surface->setFixedSize(twips_to_px(form_width), twips_to_px(form_height));
    // the keys S, B and Z reach the window itself when it holds the focus
    m_surface->setFocusPolicy(Qt::ClickFocus);
    setCentralWidget(m_surface);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // the window cannot be resized
    build_menus();
    build_toolbar(m_surface);
    build_panels(m_surface);
    Form_Load();
}

// Creates the actions in menu order. A null handler leaves the action unconnected: savecause
// belongs to the cause panel, which does not exist yet, so build_panels connects it.
void form3::build_menus() {
    const auto command = [this](QMenu* menu, const QString& caption, const QKeySequence& keys,
                                void (form3::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(keys);
        // every command item shows as checked, so items without a bitmap
        // show the check mark in its place
        action->setCheckable(true);
        action->setChecked(true);
        // Triggering a checkable action toggles it, so the mark is put back before the handler
        // runs; otherwise using the item would uncheck it.
        if (handler)
            connect(action, &QAction::triggered, this, [this, action, handler] {
                action->setChecked(true);
                (this->*handler)();
            });
        return action;
    };
    files = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    open = command(files, QStringLiteral("打开"), QKeySequence(Qt::CTRL | Qt::Key_O),
                   &form3::open_Click);
    files->addSeparator();
    save = files->addMenu(QStringLiteral("保存"));
    saveall = command(save, QStringLiteral("保存全部"), QKeySequence(Qt::CTRL | Qt::Key_S),
                      &form3::saveall_Click);
    savepic = command(save, QStringLiteral("保存图片"), {}, &form3::savepic_Click);
    savecause =
        command(save, QStringLiteral("保存原因"), QKeySequence(Qt::CTRL | Qt::Key_R), nullptr);
    files->addSeparator();
    print = files->addMenu(QStringLiteral("打印"));
    printsee = command(print, QStringLiteral("打印预览"), QKeySequence(Qt::CTRL | Qt::Key_P),
                       &form3::printsee_Click);
    printout = command(print, QStringLiteral("打印输出"), {}, &form3::printout_Click);
    view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    se = command(view, QStringLiteral("图象颜色"), {}, &form3::se_Click);
    tian = command(view, QStringLiteral("填充样式"), {}, &form3::tian_Click);
    zbse = command(view, QStringLiteral("坐标颜色"), {}, &form3::zbse_Click);
    detail = command(view, QStringLiteral("详细指标"), {}, &form3::detail_Click);
    process = menuBar()->addMenu(QStringLiteral("工程(&T)"));
    back = command(process, QStringLiteral("返回"), QKeySequence(Qt::CTRL | Qt::Key_B),
                   &form3::back_Click);
    exit = command(process, QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                   &form3::exit_Click);
}

// The buttons are plain labels without a click signal, so hovering, pressing and clicking are
// taken from the event filter installed here. Their pictures follow in Form_Load.
void form3::build_toolbar(QWidget* surface) {
    for (int index = 0; index < 8; ++index) {
        auto* button = new QLabel(surface);
        place_in_twips(button, toolbar_lefts[std::size_t(index)], toolbar_top, toolbar_button,
                       toolbar_button);
        button->setToolTip(QString::fromUtf16(toolbar_tips[std::size_t(index)]));
        button->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        Picture4[std::size_t(index)] = button;
    }
    for (int index = 0; index < 4; ++index) {
        Line1[std::size_t(index)] = make_line(surface, index < 2 ? Qt::white : Qt::black);
        Line1[std::size_t(index)]->hide();
    }
    Label5 = new QLabel(surface);
    Label5->setFont(font_of_size(18, true));
    Label5->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    // Shape1 is the outline of the progress bar and Label7 its filling. They share the title's
    // place, so makereport hides Label5 while they show and end_progress swaps them back.
    Shape1 = new QFrame(surface);
    place_in_twips(Shape1, 4170, 10, 3420, 435);
    Shape1->setStyleSheet(
        QStringLiteral("border: 1px solid rgb(255, 0, 255); border-radius: 6px;"));
    Label7 = new QLabel(surface);
    place_in_twips(Label7, 4215, 40, 0, 375);
    Label7->setStyleSheet(QStringLiteral("background: rgb(0, 0, 192);"));
    Shape1->hide();
    Label7->hide();
}

void form3::build_panels(QWidget* surface) {
    Label6 = new QLabel(surface);
    place_in_twips(Label6, 135, 520, 12330, 300);

    Frame1 = new QGroupBox(QStringLiteral("主要评价指标"), surface);
    place_in_twips(Frame1, 135, 860, 5950, 3380);
    MSFlexGrid1 = new QTableWidget(11, 7, Frame1);
    place_in_twips(MSFlexGrid1, 120, 300, 5710, 2960);
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    // The style's own minimum section size could be larger than the small rows and columns wanted
    // here and would then override them.
    MSFlexGrid1->horizontalHeader()->setMinimumSectionSize(1);
    MSFlexGrid1->verticalHeader()->setMinimumSectionSize(1);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setFocusPolicy(Qt::NoFocus);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The columns add up to 595 + 6 × 847 = 5677 twips and the rows to 11 × 262 = 2882, which fits
    // the table's 5710 × 2960, so the cells show without scroll bars.
    MSFlexGrid1->setColumnWidth(0, twips_to_px(595));
    for (int column = 1; column < 7; ++column)
        MSFlexGrid1->setColumnWidth(column, twips_to_px(847));
    for (int row = 0; row < 11; ++row)
        MSFlexGrid1->setRowHeight(row, twips_to_px(262));

    Frame4 = new QGroupBox(QStringLiteral("特征值"), surface);
    place_in_twips(Frame4, 11000, 860, 1465, 2900);
    // The labels get their texts and places in fill_feature_values.
    for (int index = 0; index < 11; ++index) {
        auto* label = new QLabel(Frame4);
        label->setFont(font_of_size(9));
        label->setAttribute(Qt::WA_TranslucentBackground);
        Label3[std::size_t(index)] = label;
    }

    Frame2 = new QGroupBox(QStringLiteral("成绩分布图"), surface);
    place_in_twips(Frame2, 6200, 860, 4700, 6800);
    Picture1 = new ChartPicture(Frame2);
    place_in_twips(Picture1, 130, 300, histogram_picture_width_twips,
                   histogram_picture_height_twips);
    Label1 = new QLabel(Frame2);
    place_in_twips(Label1, 130, 3180, 2700, 280);
    Check2 = new QCheckBox(QStringLiteral("应用"), Frame2);
    place_in_twips(Check2, 2900, 3180, 760, 280);
    Check2->setStyleSheet(QStringLiteral("color: blue;"));
    Command3 = new QPushButton(QStringLiteral("Excel图表"), Frame2);
    place_in_twips(Command3, 3715, 3165, 840, 315);
    Command3->setToolTip(QStringLiteral("在电子表格中绘制频数直方图"));
    connect(Command3, &QPushButton::clicked, this, &form3::Command3_Click);
    // Unlike toggled, clicked is not sent when code sets the tick, so the picture files are moved
    // only when the teacher clicks.
    connect(Check2, &QCheckBox::clicked, this, &form3::Check2_Click);
    Picture2 = new ChartPicture(Frame2);
    place_in_twips(Picture2, 130, 3600, line_chart_picture_width_twips,
                   line_chart_picture_height_twips);
    Label2 = new QLabel(Frame2);
    place_in_twips(Label2, 130, 6330, 1900, 280);
    const std::array<QColor, 2> legend_colours = {Qt::blue, Qt::red};
    const std::array<QString, 2> legend_captions = {QStringLiteral("平均线"),
                                                    QStringLiteral("及格线")};
    for (int index = 0; index < 2; ++index) {
        // The two legend entries start at 2150 and 3300 twips. The caption begins 400 after the
        // line's left end, which leaves a gap of 70 behind a line of 330.
        const double left = 2150 + 1150 * index;
        Line2[std::size_t(index)] = make_line(Frame2, legend_colours[std::size_t(index)]);
        place_line(Line2[std::size_t(index)], left, 6470, left + 330, 6470);
        Label8[std::size_t(index)] = new QLabel(legend_captions[std::size_t(index)], Frame2);
        place_in_twips(Label8[std::size_t(index)], left + 400, 6330, 700, 280);
    }
    // The charts are drawn when they are first shown, not in the constructor. Later drawings come
    // from the colour and fill commands, or from saving when a picture has no image yet.
    connect(Picture1, &ChartPicture::needs_first_drawing, this, &form3::Picture1_Paint);
    connect(Picture2, &ChartPicture::needs_first_drawing, this, &form3::Picture2_Paint);

    // The panel keeps references to the exam and the dialogs, so the module has to outlive it.
    Frame3 = new CausePanel(m_module.exam, m_module.dialogs, surface);
    place_in_twips(Frame3, 135, 4320, 5950, 4100);
    connect(savecause, &QAction::triggered, Frame3, &CausePanel::savecause_Click);
}

void form3::Form_Load() {
    // window set-up
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centred across, with a quarter of the spare height above: a screen 1080 high and a
        // window of 600 leave 480, so the top lies at 120. The size hint stands for the size
        // because the window has not been shown and laid out yet.
        const QSize size = sizeHint();
        move(area.x() + (area.width() - size.width()) / 2,
             area.y() + (area.height() - size.height()) / 4);
    }
    // These have to be set before the window is shown, since the first drawing of the charts reads
    // them. Fill style 5 is also what tian_Click falls back to.
    qianjing = red;
    zbcolor = blue;
    tianchong = 5;
    // There is no spreadsheet picture to apply yet; Command3_Click enables the box.
    Check2->setEnabled(false);
    m_surface->setFocus(Qt::OtherFocusReason); // keys reach the window until a control is used
    for (QFrame* line : Line1)
        line->hide();
    for (int index = 0; index < 8; ++index) {
        // Index 0 takes bitmap 103 and index 7 bitmap 110. The unscaled images are kept for the
        // menu icons below; the toolbar's copies measure 19 pixels, as 13 × 1.5 = 19.5 is cut to a
        // whole number.
        Image2[std::size_t(index)] = toolbar_bitmap(103 + index);
        // one and a half times the bitmap, pixels copied unchanged
        const QImage scaled = Image2[std::size_t(index)].scaled(
            int(13 * 1.5), int(13 * 1.5), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        Picture4[std::size_t(index)]->setPixmap(QPixmap::fromImage(scaled));
    }

    fill_grid();
    Label1->setText(QStringLiteral("图-1  考分频数直方图"));
    Label2->setText(QStringLiteral("图-2  成绩折线图"));
    fill_feature_values();
    fill_title_and_course_line();

    // menu bitmaps on the six items
    const std::array<std::pair<QAction*, int>, 6> pictures = {
        std::pair{open, 0}, {se, 3}, {tian, 4}, {zbse, 5}, {back, 6}, {exit, 7}};
    // The numbers in the table are toolbar indices, so each of these items carries the same bitmap
    // as its button.
    for (const auto& [action, image] : pictures)
        action->setIcon(QIcon(QPixmap::fromImage(Image2[std::size_t(image)])));
}

// The counts 11 and 7 repeat the table size given in build_panels and have to agree with it and
// with the texts. Row 0 and column 0 are headings and get a grey ground and their own font.
void form3::fill_grid() {
    const GridTexts texts = indicator_grid_texts(m_module.exam);
    const QFont heading_font = font_of_size(9);
    for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 7; ++column) {
            auto* item = new QTableWidgetItem(texts[std::size_t(row)][std::size_t(column)]);
            item->setTextAlignment(Qt::AlignCenter);
            if (row == 0 || column == 0) {
                item->setFont(heading_font);
                item->setBackground(QColor(224, 224, 224));
            }
            // The table takes ownership of the item.
            MSFlexGrid1->setItem(row, column, item);
        }
    }
}

void form3::fill_feature_values() {
    const std::array<QString, 11> captions = feature_captions(m_module.exam);
    const std::array<int, 11> positions = feature_positions();
    for (int index = 0; index < 11; ++index) {
        QLabel* label = Label3[std::size_t(index)];
        label->setText(captions[std::size_t(index)]);
        label->adjustSize();
        // Positions count from 1, so a caption at position 4 sits at 300 + 225 × 3 = 975 twips.
        label->move(twips_to_px(120), twips_to_px(300 + 225 * (positions[std::size_t(index)] - 1)));
    }
    // The tips go by caption index, not by position, so they stay with their value when the order
    // of display changes.
    Label3[7]->setToolTip(QStringLiteral("大于0.5能体现考生真实水平"));
    Label3[8]->setToolTip(QStringLiteral("大于0.4认为可以有效实现考试目标"));
    Label3[9]->setToolTip(
        QStringLiteral("小于1基本符合正态分布。负偏态时分数集向高分端；反之亦反。"));
}

void form3::fill_title_and_course_line() {
    // the title keeps its place and ends before the window's edge
    constexpr double title_left = 3600;
    // Measured with the label's own font, which build_toolbar has to have set before. The room is
    // 12600 − 3600 = 9000 twips, or 600 pixels at 15 twips each, less 2 pixels.
    const QFontMetricsF metrics(Label5->font());
    const QString title = fitted_results_title(
        m_module.exam.course_name,
        [&metrics](const QString& text) { return metrics.horizontalAdvance(text); },
        twips_to_px(form_width - title_left) - 2);
    Label5->setText(title);
    // The label is held to the same 9000 twips, even where the width computed for the title is
    // larger.
    place_in_twips(Label5, title_left, 0,
                   std::min(results_title_width_twips(title), form_width - title_left), 450);
    Label6->setText(results_course_line(m_module.exam));
}

// --- charts -------------------------------------------------------------------

void form3::Picture1_Paint() {
    // Each drawing records the counts it shows, for the chart workbook.
    record_band_counts(m_module.exam);
    // Painted at the widget's size, so that fitting the image to the widget in ChartPicture does
    // not distort it.
    const ChartSettings settings{zbcolor, qianjing, tianchong};
    Picture1->set_image(
        paint_chart(histogram_display_list(m_module.exam, settings), Picture1->size()));
}

void form3::Picture2_Paint() {
    const ChartSettings settings{zbcolor, qianjing, tianchong};
    Picture2->set_image(
        paint_chart(line_chart_display_list(m_module.exam, settings), Picture2->size()));
}

// This also draws a picture that has not been shown yet; it then has an image and no longer asks
// for its first drawing.
void form3::redraw_both_charts() {
    Picture1_Paint();
    Picture2_Paint();
}

void form3::se_Click() {
    // a cancelled dialog keeps the colour the charts have
    const std::optional<std::uint32_t> colour = m_module.dialogs.choose_colour(qianjing, false);
    if (!colour)
        return;
    qianjing = *colour;
    redraw_both_charts();
}

void form3::zbse_Click() {
    const std::optional<std::uint32_t> colour = m_module.dialogs.choose_colour(zbcolor, true);
    if (!colour)
        return;
    zbcolor = *colour;
    redraw_both_charts();
}

void form3::tian_Click() {
    const QString prompt =
        QStringLiteral("选择样式对应的数值，完成柱状填充：") + QLatin1Char('\n') +
        QStringLiteral("0－实心，1－不填充，2－水平线，3－垂直线，") + QLatin1Char('\n') +
        QStringLiteral("4－斜线\\，5－反斜线/，6－直网格，7－斜网格");
    const std::optional<QString> answer =
        m_module.dialogs.input_box(prompt, QStringLiteral("选择填充样式"), QString());
    if (!answer) // cancelled: the bars keep their style
        return;
    tianchong = numeric_value(*answer);
    // The styles run from 0 to 7. An answer such as 9 gives 5, the style the window starts with,
    // without a message.
    if (tianchong < 0 || tianchong > 7)
        tianchong = 5;
    // Only the histogram is redrawn here, while a change of colour redraws both charts.
    Picture1_Paint();
}

// Each call computes the figures anew and opens another window. This window is its parent, so it
// goes when it is closed or, at the latest, together with this one.
void form3::detail_Click() {
    // The scores are still in the record while this window shows it.
    auto* window = new DetailWindow(compute_extended_statistics(m_module.exam),
                                    m_module.exam.course_name, m_module.dialogs, this);
    window->show();
}

// The chosen name becomes a new folder that receives both charts as bitmaps. A name already taken
// by a file or folder is refused, so nothing is overwritten.
void form3::savepic_Click() {
    FileRequest request;
    request.title = QStringLiteral("保存图形");
    request.filter = QStringLiteral("位图文件(*.bmp)|*.bmp");
    request.filter_index = 1;
    request.file_name = QStringLiteral("分析图");
    request.add_extension = false; // the chosen name is a folder
    const std::optional<QString> chosen = m_module.dialogs.save_file(request);
    if (!chosen)
        return;
    const QString folder = *chosen;
    const auto fail = [this](const QString& text) {
        m_module.dialogs.show_message(text, MessageIcon::exclamation, QStringLiteral("保存失败"));
    };
    if (QFileInfo::exists(folder)) {
        fail(QStringLiteral("文件夹“%1”已经存在，图片没有保存。请换一个名称。").arg(folder));
        return;
    }
    // mkdir makes one level only, so the parent folder has to exist.
    if (!QDir().mkdir(folder)) {
        fail(QStringLiteral("无法建立文件夹“%1”，图片没有保存。").arg(folder));
        return;
    }
    // A chart that was never shown has no image yet, so it is drawn now rather than saved empty.
    if (!Picture1->drawn())
        Picture1_Paint();
    if (!Picture2->drawn())
        Picture2_Paint();
    // An empty text means success. The second file is therefore tried only after the first was
    // written, and the message gives the first failure.
    QString error = save_bitmap(Picture1->image(), folder + QStringLiteral("/频数分布.bmp"));
    if (error.isEmpty())
        error = save_bitmap(Picture2->image(), folder + QStringLiteral("/成绩折线.bmp"));
    if (!error.isEmpty())
        fail(QStringLiteral("图片未能写入文件夹“%1”：%2").arg(folder, error));
}

// --- toolbar -------------------------------------------------------------------

void form3::Picture4_MouseMove(int index) {
    // For index 0 the frame runs from 135 − 60 = 75 to 135 + 293 + 50 = 478 twips across and from
    // 60 to 400 down, just outside the button, which ends at 105 + 293 = 398.
    const double left = toolbar_lefts[std::size_t(index)];
    const double right = left + toolbar_button + 50;
    const double left_edge = std::round(left - 60);
    for (QFrame* line : Line1)
        line->show();
    place_line(Line1[0], left_edge, 60, right, 60);
    place_line(Line1[1], left_edge, 60, left_edge, 400);
    place_line(Line1[2], left_edge, 400, right, 400);
    place_line(Line1[3], right, 60, right, 400);
    // Widgets created after the lines would otherwise lie above them.
    for (QFrame* line : Line1)
        line->raise();
}

// Swaps light and dark so that the framed button looks pressed in. The buttons share these lines,
// so Picture4_MouseUp has to restore the colours after a press, or the next button would look
// pressed on hovering.
void form3::Picture4_MouseDown(int /*index*/) {
    set_line_colour(Line1[0], Qt::black);
    set_line_colour(Line1[1], Qt::black);
    set_line_colour(Line1[2], Qt::white);
    set_line_colour(Line1[3], Qt::white);
}

void form3::Picture4_MouseUp(int /*index*/) {
    set_line_colour(Line1[0], Qt::white);
    set_line_colour(Line1[1], Qt::white);
    set_line_colour(Line1[2], Qt::black);
    set_line_colour(Line1[3], Qt::black);
}

// Calls the handler of the matching menu item, so button and menu behave alike.
void form3::Picture4_Click(int index) {
    switch (index) {
    case 0:
        open_Click();
        break;
    case 1:
        saveall_Click();
        break;
    case 2:
        printsee_Click();
        break;
    case 3:
        se_Click();
        break;
    case 4:
        tian_Click();
        break;
    case 5:
        zbse_Click();
        break;
    case 6:
        back_Click();
        break;
    case 7:
        exit_Click();
        break;
    default:
        break;
    }
}

// Comes from moves over the bare surface, which is how the frame disappears once the pointer has
// left a button.
void form3::Form_MouseMove() {
    for (QFrame* line : Line1)
        line->hide();
}

// Qt lets a widget be painted on only during its own paint event, so this must be called from
// there, as eventFilter does.
void form3::drawtoolframe(QWidget* surface) {
    QPainter painter(surface);
    const QColor grey(140, 140, 140);
    const QColor white(Qt::white);
    const QColor dark(80, 80, 80);
    const double width = px_to_twips(surface->width());
    struct Stroke {
        double x1, y1, x2, y2;
        QColor colour;
    };
    // The coordinates are twips. A grey line with a white one 10 twips beside it looks like a
    // groove. The first pair runs across the whole window, the others edge and divide the strip of
    // buttons, and the dark line closes the strip at 3520.
    const Stroke strokes[] = {
        {0, 0, width, 0, grey},       {0, 10, width, 10, white},   {0, 440, 3520, 440, grey},
        {0, 450, 3520, 450, white},   {0, 30, 0, 440, white},      {1310, 30, 1310, 440, grey},
        {1320, 30, 1320, 440, white}, {2580, 30, 2580, 440, grey}, {2590, 30, 2590, 440, white},
        {3520, 30, 3520, 450, dark},
    };
    for (const Stroke& stroke : strokes) {
        painter.setPen(stroke.colour);
        painter.drawLine(twips_to_px(stroke.x1), twips_to_px(stroke.y1), twips_to_px(stroke.x2),
                         twips_to_px(stroke.y2));
    }
}

// --- window ----------------------------------------------------------------------

void form3::Form_Activate() {
    m_surface->update(); // the toolbar strip
    // Set again at each activation; closeEvent puts the saved colour back.
    m_module.desktop.set_menu_colour(window_background);
}

// Tells whether the key was used, so that keyPressEvent can hand the others to the base class. The
// key code is the same for small and capital letters.
bool form3::Form_KeyDown(int key) {
    switch (key) {
    case Qt::Key_S:
        saveall_Click();
        return true;
    case Qt::Key_B:
        back_Click();
        return true;
    case Qt::Key_Z:
        exit_Click();
        return true;
    default:
        return false;
    }
}

// backRequested goes out first, so its receivers hear it while the window is still open and before
// closed.
void form3::back_Click() {
    emit backRequested();
    close();
}

// An earlier report, picked in a file dialog, opens in the teacher's own
// word processor.
void form3::open_Click() {
    FileRequest request;
    request.title = QStringLiteral("打开");
    request.filter = QStringLiteral("word文件(*.docx)|*.docx|");
    request.filter_index = 1;
    const std::optional<QString> chosen = m_module.dialogs.open_file(request);
    if (!chosen)
        return;
    // told at once, or when the launcher gives up later
    const auto tell_failure = [this, file = *chosen] {
        m_module.dialogs.show_message(
            QStringLiteral("无法打开“%1”：没有找到能打开它的文字处理程序，或文件已不存在。")
                .arg(file),
            MessageIcon::exclamation, QStringLiteral("打开失败"));
    };
    if (!m_module.desktop.open_document(*chosen, this, tell_failure))
        tell_failure();
}

// --- spreadsheet chart ----------------------------------------------------------

void form3::Command3_Click() {
    const QString workbook = m_module.workbook_path(1);
    // The workbook is used again only if one is noted as made and its file still exists; if it was
    // deleted in the meantime, makechart writes a new one.
    if (m_module.run.workbook_made[1] == 0 || !QFileInfo::exists(workbook)) {
        makechart();
    } else {
        // the workbook as saved, with whatever the teacher changed in it
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // While the box is ticked, the report takes the spreadsheet picture from the report's own
        // path, so the fresh picture has to go there. Otherwise it waits under the chart's name
        // until Check2_Click moves it.
        const ChartOutcome outcome = chart_picture_from_workbook(
            workbook, Check2->isChecked() ? report_picture_path() : chart_picture_path());
        QApplication::restoreOverrideCursor();
        if (!outcome.ok)
            m_module.dialogs.show_message(outcome.error, MessageIcon::exclamation,
                                          QStringLiteral("错误"));
        else
            open_chart_workbook(m_module, this, workbook);
    }
    Check2->setEnabled(true);
}

void form3::makechart() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString workbook = chart_workbook_target(m_module.program_folder);
    const ChartOutcome outcome =
        write_chart_workbook(m_module.exam, workbook, chart_picture_path());
    // The normal cursor comes back before a message or another program appears.
    QApplication::restoreOverrideCursor();
    // Writing the workbook and making its picture are reported separately. With the workbook
    // written but ok false, the error is told and the workbook is still noted and opened.
    if (outcome.workbook_written)
        m_module.note_workbook_written(1, workbook);
    if (!outcome.ok)
        m_module.dialogs.show_message(outcome.error, MessageIcon::exclamation,
                                      QStringLiteral("错误"));
    if (outcome.workbook_written)
        open_chart_workbook(m_module, this, workbook);
}

// Moves the spreadsheet picture under the name the report inserts, or back.
void form3::Check2_Click() {
    // QFile::rename does not replace an existing file, so the target is removed first. Ticking
    // thus puts the spreadsheet picture in place of the drawn histogram; after unticking,
    // savereportpic writes the histogram again for the next report.
    const QString report_picture = report_picture_path();
    const QString chart_picture = chart_picture_path();
    if (Check2->isChecked()) {
        QFile::remove(report_picture);
        QFile::rename(chart_picture, report_picture);
    } else {
        QFile::remove(chart_picture);
        QFile::rename(report_picture, chart_picture);
    }
}

// --- report ------------------------------------------------------------------------

// The picture the report inserts: the drawn histogram, unless the spreadsheet
// chart's picture has been applied in its place. False (and a message) when
// the picture cannot be written: a report without it is not made.
bool form3::savereportpic() {
    // The applied picture already lies under the report's name, and saving the histogram there
    // would overwrite it.
    if (Check2->isChecked())
        return true;
    if (!Picture1->drawn())
        Picture1_Paint();
    // Written again for each report, so the file shows the colours and the fill style chosen last.
    const QString error = save_bitmap(Picture1->image(), report_picture_path());
    if (!error.isEmpty())
        report_failed(error);
    return error.isEmpty();
}

void form3::show_progress(double fraction) {
    // The fraction is taken of the outline's width: 0.05 gives 171 of its 3420 twips.
    Label7->resize(int(Shape1->width() * fraction), Label7->height());
}

// Undoes what makereport set up at its start: bar, title, caption and cursor. It has to run once
// on each way out of there, or the wait cursor would stay.
void form3::end_progress() {
    Label7->resize(Shape1->width() - twips_to_px(80), Label7->height());
    Label7->hide();
    Shape1->hide();
    Label5->show();
    show_busy(this, false);
    // Brings the window back to its normal state if it was minimised or maximised while the report
    // was made.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void form3::report_failed(const QString& text) {
    m_module.dialogs.show_message(text, MessageIcon::exclamation, QStringLiteral("生成失败"));
}

// On true the finished report is in m_report; on false the reason has been shown and m_report is
// empty, since the old report is dropped first. The picture file has to be in place before, so
// callers run savereportpic first.
bool form3::makereport() {
    m_report.reset();
    show_busy(this, true);
    Shape1->show();
    Label7->show();
    Label5->hide();
    show_progress(0.05);

    bool in_working_folder = false;
    const QString working_folder = QDir::currentPath();
    const QString template_path =
        find_report_template(m_module.run.app_path, working_folder, &in_working_folder);
    // The progress display is taken down before the message, so that it does not appear under the
    // wait cursor. Without a template the window then closes, and callers have to return at once.
    if (template_path.isEmpty()) {
        end_progress();
        m_module.dialogs.show_message(report_template_missing_message(), MessageIcon::information,
                                      QStringLiteral("保存失败"));
        close();
        return false;
    }
    if (in_working_folder) // later operations look there first
        m_module.run.app_path = working_folder;

    ReportInputs inputs;
    inputs.template_path = template_path;
    inputs.picture_path = report_picture_path();
    inputs.texts = report_texts(m_module.exam);
    ReportBuild build = make_report(inputs, [this](double fraction) { show_progress(fraction); });
    // Comes before the result is examined, so that success and failure both leave the window in
    // its normal state.
    end_progress();
    if (!build.ok()) {
        report_failed(build.error());
        return false;
    }
    // Held as a member for the caller, which saves, changes or converts it.
    m_report = std::move(build).value();
    return true;
}

// The name is asked for first, so a cancelled dialog costs no work and the report is built only
// when there is a place for it.
void form3::saveall_Click() {
    // the name the headless report command gives, without its ending
    const QString suggested =
        report_file_name(m_module.exam.course_name).chopped(QStringLiteral(".docx").size());
    FileRequest request;
    request.title = QStringLiteral("保存") + suggested + QStringLiteral("到…");
    request.filter = QStringLiteral("word文件(*.docx)|*.docx|");
    request.filter_index = 1;
    request.file_name = suggested;
    request.ask_before_overwrite = true;
    const std::optional<QString> chosen = m_module.dialogs.save_file(request);
    if (!chosen)
        return;
    flnamec = *chosen;
    // A bare name gets the ending, so report becomes report.docx; the comparison ignores case, so
    // report.DOCX stays as it is.
    if (!flnamec.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        flnamec += QStringLiteral(".docx");
    // The order matters, since makereport inserts the file savereportpic provides. If that fails,
    // no report is started; either function has already told the reason.
    if (!savereportpic() || !makereport())
        return;
    // The error text comes from m_report, so it has to be shown before the report is released.
    if (!m_report->save(flnamec)) {
        m_module.dialogs.show_message(m_report->error_string(), MessageIcon::exclamation,
                                      QStringLiteral("保存失败"));
        m_report.reset();
        return;
    }
    m_report.reset();
    const MessageAnswer answer =
        m_module.dialogs.message_box({QStringLiteral("完成"), QStringLiteral("保存完毕,是否打开。"),
                                      MessageIcon::information, MessageButtons::yes_no, 1});
    // Holds its own copy of the name, since it may run later, when another save has changed
    // flnamec.
    const auto tell_failure = [this, file = flnamec] {
        m_module.dialogs.show_message(
            QStringLiteral("报告已保存，但没有找到能打开“%1”的文字处理程序。").arg(file),
            MessageIcon::information, QStringLiteral("打开失败"));
    };
    if (answer == MessageAnswer::yes &&
        !m_module.desktop.open_document(flnamec, this, tell_failure))
        tell_failure();
}

// The report as PDF, made by the office suite; without one the report opens
// in the teacher's own word processor instead and a message says why.
bool form3::make_report_pdf(bool undo_merge, QString* pdf_path) {
    // The result is true only with a PDF named in pdf_path. On false the teacher has already been
    // told, so callers simply return.
    if (!savereportpic() || !makereport())
        return false;
    // Has to come before the conversion, because the PDF is made from the report as it then
    // stands. The preview asks for this step and printing does not.
    if (undo_merge)
        m_report->undo_last_step();
    if (office_suite_available()) {
        // LibreOffice takes seconds: busy until the dialog opens or the failure is told
        show_busy(this, true);
        *pdf_path = m_report->save_temporary_pdf();
        show_busy(this, false);
        // An empty path means that the conversion failed; the report holds the reason.
        if (!pdf_path->isEmpty())
            return true;
        report_failed(QStringLiteral("无法把报告转换为 PDF，不能预览或打印：%1")
                          .arg(m_report->error_string()));
        return false;
    }
    const QString name = report_file_name(m_module.exam.course_name, u"Quorvel预览.docx");
    const QString copy = temp_picture_folder() + QLatin1Char('/') + name;
    // Opening is tried only if the copy was saved, and the first message appears only if both
    // worked.
    if (m_report->save(copy) && m_module.desktop.open_document(copy))
        m_module.dialogs.show_message(
            QStringLiteral("没有找到 LibreOffice，无法在本程序中预览或打印；"
                           "报告已在文字处理程序中打开，请在那里预览或打印。"),
            MessageIcon::information, QStringLiteral("提示"));
    else
        report_failed(QStringLiteral("没有找到 LibreOffice，也没有能打开报告的文字处理程序，"
                                     "无法预览或打印。请先用“保存全部”保存报告。"));
    // False even when the copy has opened, since there is no PDF for the caller to preview or
    // print.
    return false;
}

void form3::printsee_Click() {
    QString pdf;
    if (!make_report_pdf(true, &pdf))
        return;
    // The PDF may have been made and still not be readable, so this failure gets its own message.
    if (!m_module.dialogs.print_preview(pdf, QStringLiteral("打印预览")))
        report_failed(QStringLiteral("无法显示打印预览：生成的文档不能读取。"));
}

void form3::printout_Click() {
    QString pdf;
    if (!make_report_pdf(false, &pdf))
        return;
    m_module.dialogs.print_document(pdf);
}

// Unlike back_Click this does not close the window; what happens next is up to the receiver of the
// signal.
void form3::exit_Click() {
    emit exitRequested();
}

bool form3::event(QEvent* event) {
    // The activation is only noted here; the base class still gets the event.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QMainWindow::event(event);
}

bool form3::eventFilter(QObject* watched, QEvent* event) {
    // Qt has already filled the background when the paint event arrives, so the lines drawn here
    // stay visible. Returning false lets the surface go on to handle its events itself.
    if (watched == m_surface) {
        if (event->type() == QEvent::Paint) {
            drawtoolframe(m_surface);
            return false;
        }
        if (event->type() == QEvent::MouseMove)
            Form_MouseMove();
        return false;
    }
    for (int index = 0; index < 8; ++index) {
        if (watched != Picture4[std::size_t(index)])
            continue;
        switch (event->type()) {
        case QEvent::MouseMove:
            Picture4_MouseMove(index);
            return true; // not on to the surface, which would hide the frame
        case QEvent::MouseButtonPress:
            Picture4_MouseDown(index);
            break;
        case QEvent::MouseButtonRelease:
            // Qt sends the release to the button that was pressed, wherever the pointer is by
            // then. The colours are restored in any case, but the click counts only if the pointer
            // is still inside, so dragging off the button cancels it.
            Picture4_MouseUp(index);
            if (Picture4[std::size_t(index)]->rect().contains(
                    static_cast<QMouseEvent*>(event)->position().toPoint()))
                Picture4_Click(index);
            return true;
        default:
            break;
        }
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void form3::keyPressEvent(QKeyEvent* event) {
    // a key a focused control passed on is not one that reached the window
    const QWidget* holder = QApplication::focusWidget();
    // A check box, for example, ignores the letter S and lets it travel up to here, but that must
    // not save a report. The letters count only when no widget, the window or its surface has the
    // focus.
    const bool window_itself = !holder || holder == this || holder == m_surface;
    if (!window_itself || !Form_KeyDown(event->key()))
        QMainWindow::keyPressEvent(event);
}

void form3::closeEvent(QCloseEvent* event) {
    // Undoes the menu colour that Form_Activate set.
    m_module.desktop.set_menu_colour(m_module.run.saved_menu_color);
    // Receivers still find the window alive here; WA_DeleteOnClose has it deleted once the close
    // is accepted.
    emit closed();
    remove_temp_pictures();
    event->accept();
}

} // namespace quorvel
