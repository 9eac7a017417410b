/*
 * Takes the teacher through score entry: full marks first, then the students one by one, then
 * corrections, files and analysis. Scores and entry state live in the module's session; the code
 * here passes it the typed texts and updates boxes, lists and buttons from its answers. Focus
 * drives much of the flow, as the event filter sends the boxes' focus-ins and key presses to
 * handlers that may move the focus on. A correction needs both i1, the score box last focused, and
 * ernum, the student last picked. build_controls must run before Form_Load, which records the
 * geometry that resizing starts from.
 */
#include "analyzer/ui/entry/form2.h"

#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/sheets/grade_sheet.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "analyzer/ui/startup/module1.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/focus_events.h"
#include "platform/widgets/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace quorvel {

namespace {

// Window geometry, in twips.
constexpr double form_width = 9600;
constexpr double form_height = 6300;
constexpr double form_top = 900;

const QString question_numerals = QStringLiteral("一二三四五六七八九十");

// index must be 0 to 9, one numeral character per box; index 2 gives 第三题：.
QString question_caption(int index) {
    return QStringLiteral("第%1题：").arg(question_numerals[index]);
}

// setColor without a colour group covers the active, inactive and disabled groups, so a disabled
// box keeps the colour given here and box_colour can read the active group alone.
void set_colour(QWidget* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

QPushButton* make_button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(true); // Enter on a focused button presses it
    return button;
}

QLabel* make_status_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 255);"));
    return label;
}

// Qt reports the main Return key and the keypad's Enter as different keys.
bool is_enter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Student 5 with score text 87 gives "05   87". The three spaces are the separator that
// score_text_of_entry looks for, so the two must change together.
QString score_entry(int student, const QString& score_text) {
    return format_number(student, QStringLiteral("00")) + QStringLiteral("   ") + score_text;
}

QString score_text_of_entry(const QString& entry) {
    // Cuts at the first gap: in "05   87" it is at position 2, so the text from position 5 on,
    // "87", comes back. A text without a gap is returned whole.
    const qsizetype gap = entry.indexOf(QStringLiteral("   "));
    return gap < 0 ? entry : entry.mid(gap + 3);
}

QColor Form2::open_colour() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor Form2::confirmed_colour() {
    return QColor(0, 192, 192);
}

QColor Form2::inactive_colour() {
    return QColor(235, 235, 237);
}

QColor Form2::box_colour(const QWidget* box) {
    return box->palette().color(QPalette::Active, QPalette::Base);
}

Form2::Form2(Module1& module) : m_module(module) {
    build_controls();
    Form_Load();
}

void Form2::build_controls() {
    setWindowTitle(QStringLiteral("输入数据"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(twips_to_px(form_width), twips_to_px(form_height));
    setMinimumSize(twips_to_px(form_width / 2), twips_to_px(form_height / 2));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, inactive_colour());
    setPalette(palette);

    Label5 = make_status_label(this);
    place_in_twips(Label5, 240, 120, 6000, 300);

    Frame1 = new QGroupBox(QStringLiteral("满分值"), this);
    place_in_twips(Frame1, 240, 420, 6000, 2250);
    for (int index = 0; index < 10; ++index) {
        // Even indexes go to the left column and odd ones to the right, two boxes to a row. Index
        // 5 lands at left 2520 and top 330 + 360 * 2 = 1050, measured inside Frame1.
        const double left = index % 2 == 0 ? 180 : 2520;
        const double top = 330 + 360 * (index / 2);
        Text1_label[index] = new QLabel(question_caption(index), Frame1);
        place_in_twips(Text1_label[index], left, top, 900, 300);
        Text1[index] = new QLineEdit(Frame1);
        place_in_twips(Text1[index], left + 900, top, 1200, 300);
        Text1[index]->installEventFilter(this);
        // textChanged also fires when code sets or clears the text, so the session hears of
        // imported and reset full marks as well as typed ones.
        connect(Text1[index], &QLineEdit::textChanged, this, [this, index](const QString& text) {
            m_module.session.set_full_mark_text(index, text);
        });
    }
    indata = make_button(QStringLiteral("导入"), Frame1);
    sure_mf = make_button(QStringLiteral("确定"), Frame1);
    again_mf = make_button(QStringLiteral("重置"), Frame1);
    retrn = make_button(QStringLiteral("返回"), Frame1);
    const std::array<QPushButton*, 4> upper_buttons = {indata, sure_mf, again_mf, retrn};
    for (int index = 0; index < 4; ++index)
        place_in_twips(upper_buttons[index], 4860, 300 + 480 * index, 960, 390);

    Label4 = make_status_label(this);
    place_in_twips(Label4, 240, 2730, 6000, 300);

    Frame3 = new QGroupBox(QStringLiteral("各题得分"), this);
    place_in_twips(Frame3, 240, 3060, 6000, 2430);
    for (int index = 0; index < 10; ++index) {
        const double left = index % 2 == 0 ? 180 : 2520;
        const double top = 330 + 390 * (index / 2);
        Combo1_label[index] = new QLabel(question_caption(index), Frame3);
        place_in_twips(Combo1_label[index], left, top, 900, 330);
        QComboBox* box = new QComboBox(Frame3);
        box->setEditable(true);
        // Enter must not add the typed text to the list: row p - 1 has to stay the entry of
        // student p, because recorrect_Click replaces entries by row.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr); // a typed score is never completed to a list entry
        box->setMaxVisibleItems(15);
        place_in_twips(box, left + 900, top, 1200, 330);
        box->installEventFilter(this);
        // textEdited fires for the user's own edits and not for clearEditText or setEditText, so
        // emptying the boxes after a student does not run the full-mark check.
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, index] { Combo1_Change(index); });
        // activated reports a pick by the user, even of the entry already current, and stays
        // silent on setCurrentIndex. Resetting a box to -1 therefore leaves ernum as it was.
        connect(box, &QComboBox::activated, this, [this, index] { Combo1_Click(index); });
        Combo1[index] = box;
    }
    outdata = make_button(QStringLiteral("保存"), Frame3);
    recorrect = make_button(QStringLiteral("修改"), Frame3);
    sure_gsf = make_button(QStringLiteral("确定"), Frame3);
    analyse = make_button(QStringLiteral("分析"), Frame3);
    analyse->setToolTip(QStringLiteral("查看分析结果"));
    const std::array<QPushButton*, 4> lower_buttons = {outdata, recorrect, sure_gsf, analyse};
    for (int index = 0; index < 4; ++index)
        place_in_twips(lower_buttons[index], 4860, 300 + 510 * index, 960, 420);
    sure_gsf->installEventFilter(this);

    Frame2 = new QGroupBox(QStringLiteral("成绩列表"), this);
    place_in_twips(Frame2, 6480, 420, 2880, 5070);
    Label3 = new QLabel(Frame2);
    place_in_twips(Label3, 120, 300, 2640, 300);
    List1 = new QListWidget(Frame2);
    place_in_twips(List1, 120, 630, 2640, 4290);
    QFont list_font(QStringLiteral("Noto Sans Mono CJK SC"));
    list_font.setStyleHint(QFont::Monospace);
    list_font.setPointSize(font().pointSize() > 0 ? font().pointSize() : 9);
    List1->setFont(list_font);
    Label3->setFont(list_font);

    Command1 = make_button(QStringLiteral("处理总成绩"), this);
    place_in_twips(Command1, 6480, 5610, 2880, 420);
    Command1->setVisible(false);

    connect(sure_mf, &QPushButton::clicked, this, &Form2::sure_mf_Click);
    connect(again_mf, &QPushButton::clicked, this, &Form2::again_mf_Click);
    connect(retrn, &QPushButton::clicked, this, &Form2::retrn_Click);
    connect(indata, &QPushButton::clicked, this, &Form2::indata_Click);
    connect(outdata, &QPushButton::clicked, this, &Form2::save_scores);
    auto* save_shortcut = new QShortcut(QKeySequence::Save, this);
    connect(save_shortcut, &QShortcut::activated, this, &Form2::save_scores);
    connect(sure_gsf, &QPushButton::clicked, this, &Form2::sure_gsf_Click);
    connect(recorrect, &QPushButton::clicked, this, &Form2::recorrect_Click);
    connect(analyse, &QPushButton::clicked, this, &Form2::analyse_Click);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);

    // Membership in this list decides which controls get a geometry tag and follow a resize. A new
    // control left out of it would keep its place, size and font while the rest scale.
    m_controls = {Label5, Frame1, Label4, Frame3, Frame2, Label3, List1, Command1};
    for (int index = 0; index < 10; ++index)
        m_controls << Text1_label[index] << Text1[index] << Combo1_label[index] << Combo1[index];
    for (QPushButton* button : upper_buttons)
        m_controls << button;
    for (QPushButton* button : lower_buttons)
        m_controls << button;
}

void Form2::Form_Load() {
    analyse->setEnabled(false);
    recorrect->setEnabled(false);
    sure_gsf->setEnabled(false);
    outdata->setEnabled(true);
    n = 0;
    if (const QScreen* screen = this->screen()) {
        // The screen's own x and y are added so that the form stays on its screen when that one
        // does not begin at 0, 0 of the desktop.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + twips_to_px(form_top));
    }
    Label3->setText(QStringLiteral("序 号   总成绩   名 次"));
    Label5->setText(QStringLiteral("请输入各题的满分值！"));
    for (QLineEdit* box : Text1)
        set_colour(box, open_colour());
    for (QComboBox* box : Combo1)
        set_colour(box, open_colour());
    // This size counts as scale 1 in Form_Resize, so the geometry tags have to be taken while the
    // form still has it.
    initial_scale_width = std::int16_t(width());
    initial_scale_height = std::int16_t(height());
    store_geometry_tags();
}

// Each control remembers where it was designed, so a resize scales from
// there and never accumulates rounding.
void Form2::store_geometry_tags() {
    for (QWidget* control : m_controls) {
        const QRect box = control->geometry();
        // Five fields joined by commas: x, y, width and height in twips, relative to the parent,
        // then the font's point size. Form_Resize reads them back by position.
        const QStringList parts = {
            general_text(px_to_twips(box.x())), general_text(px_to_twips(box.y())),
            general_text(px_to_twips(box.width())), general_text(px_to_twips(box.height())),
            general_text(control->font().pointSizeF())};
        control->setProperty("tag", parts.join(QLatin1Char(',')));
    }
}

// Scales from the tags and not from the current geometry. If the form grows from 640 to 960 pixels
// wide, x_scale is 1.5 and a control tagged at x 240 goes to 360 twips. Controls inside a frame
// are tagged relative to it, so the same factors fit them.
void Form2::Form_Resize() {
    const float x_scale = initial_scale_width == 0 ? 0.0f : float(width()) / initial_scale_width;
    const float y_scale = initial_scale_height == 0 ? 0.0f : float(height()) / initial_scale_height;
    for (QWidget* control : m_controls) {
        const QStringList parts = control->property("tag").toString().split(QLatin1Char(','));
        if (parts.size() < 4)
            continue;
        place_in_twips(control, numeric_value(parts[0]) * x_scale,
                       numeric_value(parts[1]) * y_scale, numeric_value(parts[2]) * x_scale,
                       numeric_value(parts[3]) * y_scale);
        if (parts.size() < 5)
            continue;
        // Fonts follow the width alone, so a form made only taller keeps its text size. A font
        // defined in pixels reports a point size of -1, which fails the test below and leaves that
        // font unchanged.
        const double points = numeric_value(parts[4]) * x_scale;
        if (points >= 1) {
            QFont font = control->font();
            font.setPointSizeF(points);
            control->setFont(font);
        }
    }
}

// While entry is incomplete the focus is put on the first full-mark box, and Text1_GotFocus moves
// it on to the first box without a usable number. Once entry is complete the focus is left alone,
// so the button focused before the form was hidden can keep it.
void Form2::Form_Activate() {
    m_module.session.size_record();
    if (!m_module.session.entry_complete())
        Text1[0]->setFocus(Qt::OtherFocusReason);
}

int Form2::questions() const {
    return m_module.session.questions();
}

int Form2::students() const {
    return m_module.session.students();
}

int Form2::students_entered() const {
    return m_module.session.students_entered();
}

bool Form2::full_marks_confirmed() const {
    return m_module.session.full_marks_confirmed();
}

bool Form2::scores_unsaved() const {
    return m_module.session.scores_unsaved();
}

// --- full marks -------------------------------------------------------------

void Form2::Text1_GotFocus(int index) {
    // The full marks are checked from the first question on, whichever box was focused, so a gap
    // cannot be skipped. With "10", "" and "5" for three questions, entering the third box leads
    // back to the second. That box's own focus-in then finds itself as the first gap, and setFocus
    // on a box that has the focus changes nothing, so the calls end.
    const int q = questions();
    for (int k = 0; k < q; ++k) {
        const QString text = Text1[k]->text();
        if (!counts_as_numeric(text) || numeric_value(text) < 0) {
            Text1[k]->selectAll();
            Text1[k]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The box just after the last question serves as the end mark: with 4 questions, Enter in
    // index 3 moves to index 4 and the teacher is asked whether anything needs changing. "No"
    // confirms the full marks; "yes" goes back to the first box.
    if (index == q) {
        mess = QStringLiteral("您已经输完了各题的满分，请检查是否需要修改？");
        const MessageAnswer answer = m_module.dialogs.message_box(
            {QStringLiteral("完成"), mess, MessageIcon::question, MessageButtons::yes_no, 2});
        if (answer == MessageAnswer::no)
            sure_mf_Click();
        else
            Text1[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Qt moves the focus on when the widget holding it is disabled, so a box beyond the end mark
    // cannot keep it.
    if (index > q)
        Text1[index]->setEnabled(false);
}

// Returning true withholds the key from the line edit, so in a box in use Right steps to the next
// box and does not move the cursor. Left in the first box is not handled and keeps its usual
// meaning. With ten questions the last box has no successor, and the focus stays there.
bool Form2::Text1_KeyDown(int index, int key) {
    i2 = index;
    if (index >= questions())
        return false;
    if (is_enter(key) || key == Qt::Key_Right) {
        if (index + 1 < 10)
            Text1[index + 1]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Left && index != 0) {
        Text1[index - 1]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void Form2::sure_mf_Click() {
    Label5->clear();
    // The session does the checking and names the question at fault; on a problem the texts stay
    // in their boxes for correcting, and the controls keep their state.
    const FullMarkCheck check = m_module.session.confirm_full_marks();
    switch (check.problem) {
    case FullMarkProblem::missing:
        m_module.dialogs.show_message(QStringLiteral("缺少满分值！"), MessageIcon::information,
                                      QStringLiteral("检查"));
        Text1[check.question]->setFocus(Qt::OtherFocusReason);
        return;
    case FullMarkProblem::total_too_large:
        m_module.dialogs.show_message(QStringLiteral("满分值之和不能大于32767。"),
                                      MessageIcon::information, QStringLiteral("检查"));
        Text1[0]->setFocus(Qt::OtherFocusReason);
        return;
    case FullMarkProblem::none:
        break;
    }
    show_full_marks_confirmed();
}

// Shared by the confirm button and the import. The session must already count the full marks as
// confirmed, or Combo1_GotFocus would ask for the confirm button when the focus arrives.
void Form2::show_full_marks_confirmed() {
    const int q = questions();
    for (int k = 0; k < q; ++k)
        set_colour(Text1[k], confirmed_colour());
    for (int k = q; k < 10; ++k) {
        set_colour(Text1[k], inactive_colour());
        Text1[k]->setEnabled(false);
    }
    // The focus moves before the buttons are disabled; a button disabled while it holds the focus
    // would hand it to the next control in the tab order instead.
    focus_score_box(0);
    indata->setEnabled(false);
    sure_mf->setEnabled(false);
}

void Form2::again_mf_Click() {
    m_module.session.reset_full_marks();
    // All ten boxes are reset, because confirming also disabled and greyed those beyond the last
    // question. Each clear reports an empty text to the session through textChanged.
    for (QLineEdit* box : Text1) {
        box->clear();
        set_colour(box, open_colour());
        box->setEnabled(true);
    }
    Text1[0]->setFocus(Qt::OtherFocusReason);
    Label5->setText(QStringLiteral("请输入各题的满分值！"));
    indata->setEnabled(true);
    sure_mf->setEnabled(true);
}

// The focus is set before hiding because Form_Activate does not touch it once entry is complete,
// so the teacher comes back to the analysis button.
void Form2::retrn_Click() {
    if (analyse->isEnabled())
        analyse->setFocus(Qt::OtherFocusReason);
    hide();
    emit backRequested();
}

// --- scores -----------------------------------------------------------------

// Focus moves to a score box; one that already has it still gets its
// progress line, as after confirming a one-question student.
void Form2::focus_score_box(int index) {
    if (Combo1[index]->hasFocus())
        Combo1_GotFocus(index);
    else
        Combo1[index]->setFocus(Qt::OtherFocusReason);
}

void Form2::show_complete_entry_label() {
    Label4->setText(QStringLiteral("已完成") + general_text(students()) +
                    QStringLiteral("名学生的数据输入，辛苦了！"));
}

// Checks in a fixed order: unconfirmed full marks send the focus to the confirm button, a box
// beyond the last question sends it to the first one, and a complete class gets its closing line
// and no progress line. What remains describes the next student, whose number is c + 1.
void Form2::Combo1_GotFocus(int index) {
    const int q = questions();
    const int big_n = students();
    const int c = students_entered();
    i1 = index;
    if (q > 0 && !full_marks_confirmed()) {
        m_module.dialogs.show_message(QStringLiteral("请按确定键！"), MessageIcon::information,
                                      QStringLiteral("确定"));
        sure_mf->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool entry_open = q > 0 && !m_module.session.entry_complete();
    if (c == big_n)
        show_complete_entry_label();
    if (entry_open && i1 >= q) {
        focus_score_box(0);
        return;
    }
    if (c + 1 > big_n)
        return;
    if (c == big_n - 1) {
        Label4->setText(QStringLiteral("^_^ 您正在输入最后一名学生成绩！"));
    } else {
        if (i1 > q - 1)
            return;
        // With 30 students, 4 of them entered, and the focus on index 2, this reads student 5,
        // question 3, and 30 - 4 - 1 = 25 still to come after this one.
        Label4->setText(QStringLiteral("您正在输入第%1位学生第%2题，还剩%3位")
                            .arg(c + 1)
                            .arg(i1 + 1)
                            .arg(big_n - c - 1));
    }
    // The confirm button opens when the teacher reaches the last question's box. Whether the
    // earlier boxes are filled is left to add_student.
    if (i1 == q - 1)
        sure_gsf->setEnabled(true);
}

// Works on i1, which the focus-in has set, and not on its own index parameter. In the last
// question's box both Enter cases can apply, so the correction is tested first; otherwise Enter
// there would go to sure_gsf_Click and the typed value would not be applied.
bool Form2::Combo1_KeyDown(int /*index*/, int key) {
    const int q = questions();
    // once everyone is in, Enter on a typed value applies it to the picked entry
    if (is_enter(key) && recorrect->isEnabled() && ernum > 0 && has_typed_correction(i1)) {
        recorrect_Click();
        return true;
    }
    if (is_enter(key) && i1 == q - 1) {
        sure_gsf_Click();
        return true;
    }
    if (is_enter(key) || key == Qt::Key_Right) {
        // a disabled target keeps the focus where it is
        Combo1[(i1 + 1) % (q + 1)]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Left && i1 != 0) {
        Combo1[i1 - 1]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// A text typed over the box, not one of its list entries as picked.
bool Form2::has_typed_correction(int index) const {
    if (index < 0 || index >= questions())
        return false;
    // With "05   87" picked, the unchanged text is no correction, but typing 90 over it is. When
    // no entry is current, any text that is not empty counts as typed.
    const QComboBox* box = Combo1[index];
    const QString text = box->currentText();
    return !text.isEmpty() &&
           (box->currentIndex() < 0 || text != box->itemText(box->currentIndex()));
}

void Form2::Combo1_Change(int index) {
    check_score_limit(index);
}

// Warns while typing when a score passes the question's full mark; the
// text stays and may still be confirmed.
void Form2::check_score_limit(int index) {
    // The second test keeps the index inside full_marks, whose length is not set by this form.
    if (index >= questions() || std::size_t(index) >= m_module.exam.full_marks.size())
        return;
    // A score equal to the full mark passes. The check follows each edit: with a full mark of 10,
    // "1" is quiet, "12" warns, and "120" warns again.
    if (numeric_value(Combo1[index]->currentText()) >
        m_module.exam.full_marks[std::size_t(index)]) {
        m_module.dialogs.show_message(QStringLiteral("第 %1题得分已经大于满分。").arg(index + 1),
                                      MessageIcon::critical, QStringLiteral("错误"));
        Combo1[index]->setFocus(Qt::OtherFocusReason);
    }
}

void Form2::Combo1_Click(int index) {
    // the whole leading number: classes of 1000 and more have longer numbers
    const QString entry = Combo1[index]->currentText();
    // "05   87" gives 5 and "1024   9" gives 1024. One ernum serves all the boxes and holds until
    // another entry is picked, in whichever box that is.
    ernum = int(numeric_value(entry.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty)));
}

// Sends the texts of one student to the session in question order. If a score is missing, the
// session names the question, the focus goes there, and the boxes keep what was typed.
void Form2::sure_gsf_Click() {
    const int q = questions();
    const int c = students_entered();
    n = c + 1;
    QStringList texts;
    for (int k = 0; k < q; ++k)
        texts << Combo1[k]->currentText();
    const StudentAdded added = m_module.session.add_student(texts);
    if (added.outcome == AddStudentOutcome::entry_complete)
        return;
    if (added.outcome == AddStudentOutcome::incomplete) {
        m_module.dialogs.message_box({QStringLiteral("检查"), QStringLiteral("该生得分不完整。"),
                                      MessageIcon::none, MessageButtons::ok, 1});
        n = c;
        Combo1[added.question]->setFocus(Qt::OtherFocusReason);
        return;
    }

    for (int k = 0; k < q; ++k) {
        // One entry per accepted student puts student n in row n - 1. The score text is read back
        // from the session and not taken from the box. Adding the first entry to an empty combo
        // box makes it current, so the index and the edit text are both cleared, leaving the box
        // empty for the next student.
        Combo1[k]->addItem(score_entry(n, m_module.session.score_text(k, n)));
        Combo1[k]->setCurrentIndex(-1);
        Combo1[k]->clearEditText();
    }
    // Ranks need the whole class, so until then the list shows running sums; refill_totals_list
    // replaces these lines at the end.
    List1->addItem(entry_total_line(n, added.running_sum));
    focus_score_box(0);
    sure_gsf->setEnabled(false);
    // From the first student on, the full marks can no longer be reset, as scores have been
    // entered against them.
    again_mf->setEnabled(false);

    if (m_module.session.entry_complete()) {
        show_complete_entry_label();
        m_module.dialogs.show_message(QStringLiteral("检查各生得分，并及时保存数据。"),
                                      MessageIcon::information, QStringLiteral("完毕"));
        recorrect->setEnabled(true);
        complete_entry_boxes();
        refill_totals_list();
        // A disabled button cannot take the focus, so enabling comes first.
        analyse->setEnabled(true);
        analyse->setFocus(Qt::OtherFocusReason);
        Command1->setVisible(true);
    }
}

// The boxes in use stay enabled after the last student, because corrections are picked and typed
// in them.
void Form2::complete_entry_boxes() {
    const int q = questions();
    for (int k = 0; k < 10; ++k) {
        set_colour(Combo1[k], k < q ? confirmed_colour() : inactive_colour());
        Combo1[k]->setEnabled(k < q);
    }
}

// The whole list is rebuilt, since one corrected score can change the ranks of other students too.
void Form2::refill_totals_list() {
    const QStringList lines = m_module.session.totals_lines();
    List1->clear();
    List1->addItems(lines);
}

void Form2::recorrect_Click() {
    if (i1 < 0 || i1 >= questions())
        return;
    QComboBox* box = Combo1[i1];
    const QString t = box->currentText();
    // The session judges the value and the form reports it. After a refused value the text stays
    // for another try; a value above the full mark is cleared. This is stricter than first entry,
    // where such a score brings a warning and may still be confirmed.
    switch (m_module.session.correct_score(i1, ernum, t)) {
    case CorrectionOutcome::ignored:
        return;
    case CorrectionOutcome::refused_value:
        m_module.dialogs.show_message(QStringLiteral("修改值输入错误！"), MessageIcon::exclamation,
                                      QStringLiteral("失败"));
        box->setFocus(Qt::OtherFocusReason);
        return;
    case CorrectionOutcome::above_full_mark:
        m_module.dialogs.show_message(QStringLiteral("得分大于满分，修改失败。"),
                                      MessageIcon::information, QStringLiteral(" 错误"));
        box->clearEditText();
        return;
    case CorrectionOutcome::corrected:
        break;
    }
    // detach the typed text from the picked entry before that entry goes
    box->setCurrentIndex(-1);
    box->setEditText(t);
    // Rows count from 0 and students from 1: student 5 is row 4. Removing and inserting at the
    // same row keeps the later students in their places.
    box->removeItem(ernum - 1);
    box->insertItem(ernum - 1, score_entry(ernum, m_module.session.score_text(i1, ernum)));
    m_module.dialogs.show_message(QStringLiteral("修改成功！"), MessageIcon::information,
                                  QStringLiteral("恭喜您"));
    box->setCurrentIndex(-1);
    box->clearEditText();
    refill_totals_list();
}

void Form2::analyse_Click() {
    // The session has to finish the analysis before the signal goes out, as the slot opens the
    // results window during the emit. That window is therefore shown before this one hides.
    if (!m_module.session.analyse())
        return;
    emit analysisRequested();
    retrn->setFocus(Qt::OtherFocusReason);
    hide();
}

// The grade workbook is written once per run and opened in the teacher's
// spreadsheet application; later clicks open what was written.
void Form2::Command1_Click() {
    QString path = m_module.workbook_path(0);
    // A workbook that has been moved or deleted since it was written is made again.
    if (m_module.run.workbook_made[0] == 0 || !QFileInfo::exists(path)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Result<QString> outcome =
            m_module.session.write_grade_workbook(grade_workbook_target(m_module.program_folder));
        // Restored before the error message, so the dialog does not appear under the waiting
        // cursor. Each setOverrideCursor needs one matching restore.
        QApplication::restoreOverrideCursor();
        if (!outcome.ok()) {
            m_module.dialogs.show_message(outcome.error(), MessageIcon::exclamation,
                                          QStringLiteral("错误"));
            return;
        }
        path = outcome.value();
        m_module.note_workbook_written(0, path);
    }
    // told at once, or when the launcher gives up later
    const auto tell_failure = [this, path] {
        // path is captured by value because this may run after Command1_Click has returned.
        m_module.dialogs.show_message(
            QStringLiteral("成绩表已保存为“%1”，但没有找到能打开它的电子表格程序。").arg(path),
            MessageIcon::information, QStringLiteral("提示"));
    };
    if (!m_module.desktop.open_document(path, this, tell_failure))
        tell_failure();
}

// --- score file ---------------------------------------------------------------

bool Form2::write_score_file(const QString& path) {
    const Status saved = m_module.session.save_score_file(path);
    if (!saved.ok()) {
        // Removes the hourglass that outdata_Click sets for a repeated save before the message
        // appears. On a first save none was set, and restoring with no override cursor does
        // nothing.
        QApplication::restoreOverrideCursor();
        m_module.dialogs.show_message(
            QStringLiteral("成绩未能保存到“%1”：%2").arg(path, saved.error()),
            MessageIcon::exclamation, QStringLiteral("保存失败"));
        return false;
    }
    return true;
}

// An empty outdatapath means that the teacher must choose a file; later saves go to the same one
// without asking. Cancelling leaves the path empty. confirm_exit relies on false for both a
// cancelled and a failed save, to keep the program open.
bool Form2::outdata_Click() {
    const bool first_save = outdatapath.isEmpty();
    if (first_save) {
        FileRequest request;
        request.title = QStringLiteral("保存成绩到…");
        request.filter = QStringLiteral("文本文件(*.txt)|*.txt");
        request.filter_index = 1;
        request.file_name = m_module.exam.class_name + QStringLiteral("成绩.txt");
        request.ask_before_overwrite = true;
        const std::optional<QString> chosen = m_module.dialogs.save_file(request);
        if (!chosen)
            return false;
        outdatapath = *chosen;
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (!write_score_file(QString(outdatapath))) {
        // the next save asks for a file instead of retrying this one
        outdatapath.clear();
        return false;
    }
    if (!first_save) // the hourglass stays a moment so the teacher sees the save
        QTimer::singleShot(500, this, [] { QApplication::restoreOverrideCursor(); });
    return true;
}

void Form2::save_scores() {
    // Noted before saving, because the file dialog and any message take the focus away.
    QWidget* held_before = QApplication::focusWidget();
    outdata_Click();
    focus_where_entry_goes_on(held_before);
}

// A box the teacher was typing in gets the focus back; from anywhere else
// the focus goes to the box or button where entry continues.
void Form2::focus_where_entry_goes_on(QWidget* held_before) {
    const bool held_a_box = std::find(Text1.begin(), Text1.end(), held_before) != Text1.end() ||
                            std::find(Combo1.begin(), Combo1.end(), held_before) != Combo1.end();
    // held_before may be null when no widget had the focus. It then matches none of the boxes, so
    // isEnabled is not called on it.
    if (held_a_box && held_before->isEnabled()) {
        held_before->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!full_marks_confirmed()) {
        Text1[0]->setFocus(Qt::OtherFocusReason); // moves on to the first box to fill
        return;
    }
    if (!m_module.session.entry_complete()) {
        // i1 is stored on each focus-in before its range is checked, so a value outside the
        // questions falls back to the first box.
        Combo1[i1 >= 0 && i1 < questions() ? i1 : 0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (analyse->isEnabled())
        analyse->setFocus(Qt::OtherFocusReason);
}

void Form2::indata_Click() {
    FileRequest request;
    request.title = QStringLiteral("导入已有的成绩");
    request.filter = QStringLiteral(
        "文本文件(*.txt)|*.txt|成绩表(*.xlsx *.xls *.csv *.tsv)|*.xlsx *.xls *.csv *.tsv");
    request.filter_index = 1;
    const std::optional<QString> chosen = m_module.dialogs.open_file(request);
    if (!chosen)
        return;
    // The chosen path decides the reader, and both give the same kind of result, so the steps
    // below serve either. A refused file changes nothing in the boxes and lists.
    const Result<ScoreFileLoad> loaded = is_grade_sheet_path(*chosen)
                                             ? m_module.session.load_grade_sheet(*chosen)
                                             : m_module.session.load_score_file(*chosen);
    if (!loaded.ok()) {
        m_module.dialogs.show_message(loaded.error(), MessageIcon::exclamation,
                                      QStringLiteral("导入失败"));
        return;
    }
    const QStringList& full_marks = loaded.value().full_mark_texts;
    // The file may carry more full marks than the course has questions; the bound of 10 keeps the
    // index inside the boxes.
    for (int j = 0; j < full_marks.size() && j < 10; ++j)
        Text1[j]->setText(full_marks[j]);
    Label5->clear();
    show_full_marks_confirmed();
    show_loaded_students(loaded.value().students);
    // The success line is for a complete class. After a partial file Label4 shows where entry goes
    // on: with 12 of 30 students loaded, it names student 13.
    if (loaded.value().students == students())
        Label5->setText(QStringLiteral("数据导入成功！"));
}

void Form2::show_loaded_students(int count) {
    const int q = questions();
    for (int k = 0; k < q; ++k) {
        QStringList entries;
        entries.reserve(count);
        for (int p = 1; p <= count; ++p)
            entries << score_entry(p, m_module.session.score_text(k, p));
        // Entries are appended, so the lists must be empty for student p to land in row p - 1.
        // That holds because confirming the full marks disables the import, and the reset button
        // that enables it again is itself disabled from the first student on.
        Combo1[k]->addItems(entries);
        Combo1[k]->setCurrentIndex(-1);
        Combo1[k]->clearEditText();
    }
    if (count == 0)
        return;
    again_mf->setEnabled(false);
    if (count < students()) {
        focus_score_box(0); // entry goes on with the next student
        return;
    }
    // From here on the form reaches the state it has after the last student is typed in by hand,
    // ready for corrections and analysis.
    complete_entry_boxes();
    refill_totals_list();
    Command1->setVisible(true);
    sure_gsf->setEnabled(false);
    sure_mf->setEnabled(false);
    indata->setEnabled(false);
    recorrect->setEnabled(true);
    outdata->setEnabled(true);
    analyse->setEnabled(true);
    analyse->setFocus(Qt::OtherFocusReason);
}

// --- events -------------------------------------------------------------------

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    for (int index = 0; index < 10; ++index) {
        if (watched == Text1[index]) {
            if (is_got_focus(watched, event)) {
                Text1_GotFocus(index);
                // focus sent elsewhere: this box's own focus-in is stale
                return QApplication::focusWidget() != Text1[index];
            }
            if (event->type() == QEvent::KeyPress)
                return Text1_KeyDown(index, static_cast<QKeyEvent*>(event)->key());
            return false;
        }
        if (watched == Combo1[index]) {
            if (is_got_focus(watched, event)) {
                Combo1_GotFocus(index);
                return QApplication::focusWidget() != Combo1[index];
            }
            if (event->type() == QEvent::KeyPress)
                return Combo1_KeyDown(index, static_cast<QKeyEvent*>(event)->key());
            return false;
        }
    }
    if (watched == sure_gsf && event->type() == QEvent::KeyPress &&
        is_enter(static_cast<QKeyEvent*>(event)->key())) {
        if (sure_gsf->isEnabled())
            sure_gsf_Click();
        // The key is swallowed even when handled here, since the button is auto-default and would
        // click itself on the same Enter, running sure_gsf_Click a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) // not when merely restored from the task bar
        Form_Activate();
}

void Form2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before Form_Load has stored the opening size there are no tags to scale from.
    if (initial_scale_width > 0)
        Form_Resize();
}

// Whoever owns the windows decides whether the program may end here.
void Form2::closeEvent(QCloseEvent* event) {
    // The slot must accept or ignore the event before the emit returns, because the event does not
    // outlive this call. WindowController::close_main_window does so.
    emit closeRequested(event);
}

} // namespace quorvel
