/*
 * Lets the teacher tick causes and turns the ticks into editable text, which becomes the exam's
 * cause text. Two views share the same area of the frame: the tick boxes with their captions, and
 * the editor Text2. The "Tag" property of Command2 records which view is up, and Command2 switches
 * between them. Changes to the editor, whether typed, built from ticks or imported, arrive through
 * textChanged and are copied into m_exam.cause_text. Mouse events of the captions and the editor
 * are caught by an event filter on the panel.
 */
#include "analyzer/ui/results/cause_panel.h"

#include "analyzer/core/cause/cause_file.h"
#include "analyzer/core/cause/cause_text.h"
#include "analyzer/core/state/exam_state.h"
#include "analyzer/ui/results/cause_pictures.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/twips.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace quorvel {

namespace {

// Panel geometry, in twips inside the frame.
constexpr double row_top = 360;
// Row n starts at 360 + 290 * n twips, so row 2 starts at 940. A tick box is 240 high and is
// centred in its row by (290 - 240) / 2 = 25, which puts that one at 965.
constexpr double row_pitch = 290;
constexpr double box_left = 150;
constexpr double box_size = 240;
constexpr double caption_left = 420;
constexpr double caption_width = 3900;
constexpr double text_left = 120;
constexpr double text_width = 4160;
constexpr double button_top = 3390;
constexpr double button_height = 390;

constexpr qreal picture_scale = 1.5;

// The nine blanks must agree with the count place_Label4 measures, and the text before them with
// frame_caption_before_gap, or Label4 drifts out of the parentheses.
QString frame_caption() {
    return QStringLiteral("原因分析(         )");
}

// The caption up to the blanks inside the parentheses, where Label4 stands.
QString frame_caption_before_gap() {
    return QStringLiteral("原因分析(");
}

QString file_filter() {
    return QStringLiteral("文本文件(*.txt)|*.txt");
}

QFont caption_font() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    return font;
}

// The frame's caption uses a type with half-width blanks, so the nine blanks
// in its parentheses leave room for the four characters of Label4.
QFont frame_font() {
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    return font;
}

void set_caption_colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QColor hover_colour() {
    return QColor(0, 0, 255);
}

QColor caption_colour() {
    return QColor(0, 0, 0);
}

// Mouse tracking makes the label report moves with no button held, which the hover colour depends
// on.
QLabel* make_caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(caption_font());
    label->setCursor(Qt::PointingHandCursor);
    label->setMouseTracking(true);
    set_caption_colour(label, caption_colour());
    return label;
}

// The release must also fall inside the widget, so a press that is dragged off the caption before
// letting go does not count as a click.
bool is_left_click(const QEvent* event, const QWidget* widget) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton &&
           widget->rect().contains(mouse->position().toPoint());
}

} // namespace

CausePanel::CausePanel(ExamState& exam, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(parent), m_exam(exam), m_dialogs(dialogs) {
    build_controls();
}

// The controls are children of the panel, so Qt deletes them with it. Setting the font and the
// size here can already bring change and resize events before Label4 exists, hence the null test
// in place_Label4.
void CausePanel::build_controls() {
    setObjectName(QStringLiteral("Frame3"));
    setTitle(frame_caption());
    setFont(frame_font());
    setMouseTracking(true);
    resize(twips_to_px(design_width), twips_to_px(design_height));

    Label4 = new QLabel(QStringLiteral("仅供参考"), this);
    Label4->setFont(caption_font());

    for (int row = 0; row < cause_box_count; ++row) {
        // Rows follow the screen order, but the controls are stored under their box number.
        // Everything after this, from clicks to building the text, uses the box number and need
        // not know where a box stands.
        const int box = cause_screen_order[size_t(row)];
        const double top = row_top + row_pitch * row;
        auto* check = new QCheckBox(this);
        check->setFont(caption_font());
        place_in_twips(check, box_left, top + (row_pitch - box_size) / 2, box_size, box_size);
        Check1[size_t(box)] = check;

        QLabel* label = make_caption(cause_caption(box), this);
        place_in_twips(label, caption_left, top, caption_width, row_pitch);
        label->installEventFilter(this);
        Label9[size_t(box)] = label;
    }
    // The custom cause's line is Label10; Label9[9] only holds the empty text
    // the custom cause contributes.
    Label10 = make_caption(custom_cause_caption(), this);
    Label10->setGeometry(Label9[custom_cause_box]->geometry());
    Label10->installEventFilter(this);
    Label9[custom_cause_box]->hide();
    // Tabbing follows the rows as seen on screen, which the box numbers need not match.
    for (int row = 1; row < cause_box_count; ++row)
        setTabOrder(Check1[size_t(cause_screen_order[size_t(row - 1)])],
                    Check1[size_t(cause_screen_order[size_t(row)])]);

    Text2 = new QPlainTextEdit(this);
    Text2->setFont(caption_font());
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor starts at the first row and is as high as the rows together, so it covers exactly
    // the height the choices leave when they are hidden.
    place_in_twips(Text2, text_left, row_top, text_width, row_pitch * cause_box_count);
    // A scroll area receives its mouse events on the viewport, so a filter on Text2 itself would
    // miss the double click.
    Text2->viewport()->installEventFilter(this);
    Text2->hide();

    Command1 = new QPushButton(this);
    Command1->setIcon(QIcon(QPixmap::fromImage(cause_import_picture(24))));
    Command1->setIconSize(QSize(24, 24));
    Command1->setToolTip(QStringLiteral("导入已有的原因分析"));
    Command1->setAccessibleName(QStringLiteral("导入"));
    place_in_twips(Command1, 2870, button_top, 600, button_height);

    Command2 = new QPushButton(this);
    // Rounded up so that a scaled picture is not squeezed: a side of 15 would become 22.5 and get
    // 23 pixels.
    Command2->setIconSize(QSize(int(std::ceil(cause_view_bitmap_width * picture_scale)),
                                int(std::ceil(cause_view_bitmap_height * picture_scale))));
    place_in_twips(Command2, 3560, button_top, 720, button_height);
    // "0" stands for the choice view and "1" for the text view. The tag, the picture and the
    // visible controls must change together, as build_text and leave_text_view do.
    Command2->setProperty("Tag", QStringLiteral("0"));
    set_Command2_picture(101);
    setTabOrder(Check1[size_t(custom_cause_box)], Command1);
    setTabOrder(Command1, Command2);

    connect(Command2, &QPushButton::clicked, this, &CausePanel::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &CausePanel::Command1_Click);
    connect(Text2, &QPlainTextEdit::textChanged, this, &CausePanel::Text2_Change);
    place_Label4();
}

// Picture 101 belongs to the choice view and 102 to the text view. The button has no text, so the
// accessible name has to change along with the picture.
void CausePanel::set_Command2_picture(int number) {
    Command2->setIcon(QIcon(QPixmap::fromImage(cause_view_bitmap(number, picture_scale))));
    Command2->setProperty("picture", number);
    Command2->setAccessibleName(number == 102 ? QStringLiteral("重选") : QStringLiteral("选择"));
}

// Label4 stands centred in the blanks between the caption's parentheses.
void CausePanel::place_Label4() {
    if (!Label4)
        return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect caption =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const QFontMetrics metrics(font());
    // Measured in the panel's own font, the one the caption is drawn in. With the caption at 10,
    // 60 pixels of text before the gap, a gap of 54 and a label 48 wide, Label4 starts at 10 + 60
    // + (54 - 48) / 2 = 73.
    const int gap_left = caption.left() + metrics.horizontalAdvance(frame_caption_before_gap());
    const int gap_width = metrics.horizontalAdvance(QString(9, u' '));
    const QSize size = Label4->sizeHint();
    Label4->setGeometry(gap_left + (gap_width - size.width()) / 2,
                        caption.top() + (caption.height() - size.height()) / 2, size.width(),
                        size.height());
}

bool CausePanel::in_text_view() const {
    return Command2->property("Tag").toString() == QStringLiteral("1");
}

// Gives the text with CR LF line ends, so two paragraphs "a" and "b" come out as "a\r\nb". The
// exam state, the text builder and the saved file all take this form.
QString CausePanel::cause_text_of_Text2() const {
    // The editor keeps paragraphs and line breaks as separator characters.
    QString text = Text2->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void CausePanel::show_choice_view(bool choice) {
    for (int box = 0; box < cause_box_count; ++box) {
        Check1[size_t(box)]->setVisible(choice);
        // The custom cause's Label9 stays hidden in both views, because Label10 stands in its
        // place.
        if (box != custom_cause_box)
            Label9[size_t(box)]->setVisible(choice);
    }
    Label10->setVisible(choice);
    Text2->setVisible(!choice);
}

void CausePanel::Command2_Click() {
    if (in_text_view())
        leave_text_view();
    else
        build_text();
}

void CausePanel::build_text() {
    Command2->setProperty("Tag", QStringLiteral("1"));
    set_Command2_picture(102);
    xunhuan = 0;
    show_choice_view(false);

    // The ticks are handed over by box number, together with what the editor already holds, such
    // as a text imported while the choices were showing.
    std::array<bool, cause_box_count> ticked{};
    for (int box = 0; box < cause_box_count; ++box)
        ticked[size_t(box)] = Check1[size_t(box)]->isChecked();
    const CauseBuild build = build_cause_text(cause_text_of_Text2(), ticked);
    xunhuan = build.numbered_count;
    // Setting the text resets the caret and the undo history, so it is skipped when nothing
    // differs. When it does run, textChanged carries the new text to the exam state.
    if (build.text != cause_text_of_Text2())
        Text2->setPlainText(build.text);
    if (build.focus_text)
        Text2->setFocus();
}

// Drops the text along with any edits made to it, but leaves the ticks alone, so the next build
// starts from the same choices.
void CausePanel::leave_text_view() {
    Command2->setProperty("Tag", QStringLiteral("0"));
    set_Command2_picture(101);
    Text2->clear();
    // Also when the text was empty already: the report takes no cause then.
    Text2_Change();
    show_choice_view(true);
}

void CausePanel::Text2_DblClick() {
    leave_text_view();
}

void CausePanel::Text2_Change() {
    m_exam.cause_text = cause_text_of_Text2();
}

// The tick boxes carry no text of their own, so a click on the caption has to do the toggling.
void CausePanel::Label9_Click(int index) {
    Check1[size_t(index)]->toggle();
}

void CausePanel::Label10_Click() {
    Check1[custom_cause_box]->toggle();
}

// Repainting every caption saves remembering which one was blue; the move handlers call this
// first, so at most one stays highlighted.
void CausePanel::paint_captions_black() {
    for (int box = 0; box < custom_cause_box; ++box)
        set_caption_colour(Label9[size_t(box)], caption_colour());
    set_caption_colour(Label10, caption_colour());
}

void CausePanel::Label9_MouseMove(int index) {
    paint_captions_black();
    set_caption_colour(Label9[size_t(index)], hover_colour());
}

void CausePanel::Label10_MouseMove() {
    paint_captions_black();
    set_caption_colour(Label10, hover_colour());
}

void CausePanel::Frame3_MouseMove() {
    paint_captions_black();
}

void CausePanel::Command1_Click() {
    FileRequest request;
    request.title = QStringLiteral("导入已有的原因分析");
    request.filter = file_filter();
    request.filter_index = 1;
    const std::optional<QString> chosen = m_dialogs.open_file(request);
    // A cancelled dialog leaves the text as it was, and so does a failed read below, after its
    // message.
    if (!chosen)
        return;
    const Result<QString> read = read_cause_file(*chosen);
    if (!read.ok()) {
        m_dialogs.show_message(QStringLiteral("未能导入“%1”：%2").arg(*chosen, read.error()),
                               MessageIcon::exclamation, QStringLiteral("导入失败"));
        return;
    }
    // A separate cursor puts the import at the end wherever the teacher's caret stands. This works
    // in the choice view too: the hidden editor takes the text, and textChanged passes it to the
    // exam state at once.
    QTextCursor end(Text2->document());
    end.movePosition(QTextCursor::End);
    end.insertText(read.value());
}

void CausePanel::savecause_Click() {
    FileRequest request;
    request.title = QStringLiteral("保存原因分析");
    request.filter = file_filter();
    request.filter_index = 1;
    request.file_name = m_exam.class_name + QStringLiteral("原因分析");
    // A save appends to the file, so choosing an existing one replaces nothing.
    request.ask_before_overwrite = false;
    const std::optional<QString> chosen = m_dialogs.save_file(request);
    if (!chosen)
        return;
    // Saves what the editor holds now; in the choice view that is empty unless something was
    // imported.
    const Status saved = append_cause_file(*chosen, cause_text_of_Text2());
    if (!saved.ok())
        m_dialogs.show_message(
            QStringLiteral("原因分析未能保存到“%1”：%2").arg(*chosen, saved.error()),
            MessageIcon::exclamation, QStringLiteral("保存失败"));
}

bool CausePanel::eventFilter(QObject* watched, QEvent* event) {
    // The captions are filtered before Text2 is created, so events can arrive while there is no
    // viewport to compare with.
    if (Text2 && watched == Text2->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Text2_DblClick();
            // Consumed, so the editor does not go on to select a word in a text that has just been
            // cleared.
            return true;
        }
        return QGroupBox::eventFilter(watched, event);
    }
    for (int box = 0; box < custom_cause_box; ++box) {
        if (watched != Label9[size_t(box)])
            continue;
        if (event->type() == QEvent::MouseMove) {
            Label9_MouseMove(box);
            return true; // not on to the frame, which would paint it black again
        }
        // A click toggles the box and the event still goes on to the normal handling, unlike a
        // move.
        if (is_left_click(event, Label9[size_t(box)]))
            Label9_Click(box);
        return QGroupBox::eventFilter(watched, event);
    }
    if (watched == Label10) {
        if (event->type() == QEvent::MouseMove) {
            Label10_MouseMove();
            return true;
        }
        if (is_left_click(event, Label10))
            Label10_Click();
    }
    return QGroupBox::eventFilter(watched, event);
}

// Reached when the pointer is over the frame itself, which is how a caption loses its highlight
// once the pointer moves off it.
void CausePanel::mouseMoveEvent(QMouseEvent* event) {
    Frame3_MouseMove();
    QGroupBox::mouseMoveEvent(event);
}

void CausePanel::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    place_Label4();
}

// The base class handles the change first, so the caption is measured with the new font or style
// already in force.
void CausePanel::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        place_Label4();
}

} // namespace quorvel
