/*
 * Builds the course window in code, laid out in twips, and turns its events into actions. The
 * constructor creates the controls, then Form_Load fills the labels and starts the timers for the
 * moving strip and the clock. eventFilter passes focus, mouse and key events of the six boxes to
 * the Text1 handlers, and the four buttons go to Command1_Click. Confirming checks the two counts,
 * stores the course in the module's session, asks the teacher, and on yes emits courseConfirmed,
 * locks the counts and hides the window. Leaving is only signalled; whoever receives the signals
 * decides.
 */
#include "analyzer/ui/startup/form1.h"

#include "analyzer/ui/startup/button_pictures.h"
#include "analyzer/ui/startup/module1.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/focus_events.h"
#include "platform/widgets/twips.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>

namespace quorvel {

namespace {

// Window and strip geometry, in twips.
constexpr double form_width = 7320;
constexpr double form_height = 4560;
constexpr double strip_width = 4600;
constexpr double strip_step = 15;

// Same order as Text1. The positions carry meaning: confirm() reads 2 and 3 as the counts and 0,
// 1, 4 and 5 as plain texts.
const std::array<const char16_t*, 6> box_captions = {
    u"课程名称：", u"专业年级：", u"大题数目：", u"考生实数：", u"任课教师：", u"考试时间：",
};

const QString slogan = QStringLiteral("大家方便才是真的方便！");
const QString credits_first = QStringLiteral("Quorvel 试卷分析  版本 1.0");
const QString credits_second = QStringLiteral("录入成绩，一键得出试卷质量分析与成绩报告");

bool is_count_box(int index) {
    return index == 2 || index == 3;
}

// Keys that only change modifiers or move between controls never type
// anything, so they do not count as an attempt to edit.
bool is_editing_key(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        return true;
    }
}

} // namespace

Form1::Form1(Module1& module) : m_module(module) {
    build_controls();
    Form_Load();
}

void Form1::build_controls() {
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(program_icon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips_to_px(form_width), twips_to_px(form_height));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(235, 235, 237));
    setPalette(palette);

    Frame2 = new QWidget(this);
    // Starts just past the right edge, out of sight until Timer1 moves it in.
    place_in_twips(Frame2, form_width, 60, strip_width, 420);
    strip_picture_box = new QLabel(Frame2);
    place_in_twips(strip_picture_box, 0, 30, 360, 360);
    strip_picture_box->setPixmap(strip_picture(twips_to_px(360)));
    Label1 = new QLabel(Frame2);
    place_in_twips(Label1, 480, 0, strip_width - 480, 420);
    QFont strip_font = Label1->font();
    strip_font.setPointSize(12);
    strip_font.setBold(true);
    Label1->setFont(strip_font);
    Label1->setStyleSheet(QStringLiteral("color: rgb(192, 0, 96);"));

    Frame1 = new QGroupBox(QStringLiteral("初始化数据"), this);
    place_in_twips(Frame1, 240, 600, 5280, 2760);
    for (int index = 0; index < 6; ++index) {
        const double left = index % 2 == 0 ? 180 : 2700;
        // Integer division gives two boxes to a row: index 3 lands at left 2700, top 420 + 480 * 1
        // = 900.
        const double top = 420 + 480 * (index / 2);
        Text1_label[index] = new QLabel(QString::fromUtf16(box_captions[index]), Frame1);
        place_in_twips(Text1_label[index], left, top, 1000, 315);
        Text1[index] = new QLineEdit(Frame1);
        place_in_twips(Text1[index], left + 960, top, 1440, 315);
        // Without tracking, Qt sends move events only while a button is held, and Text1_MouseMove
        // would miss plain hovering.
        Text1[index]->setMouseTracking(true);
        Text1[index]->installEventFilter(this);
    }
    // The counts take digits only, also when text is pasted.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The pattern also matches empty text, so a blank count can still reach confirm(). Each
    // validator is a child of its box and is deleted with it.
    for (int index : {2, 3})
        Text1[index]->setValidator(new QRegularExpressionValidator(digits, Text1[index]));

    // Pictures, hints and the cases in Command1_Click share one index order; change them together.
    const std::array<CoursePicture, 4> pictures = {CoursePicture::confirm, CoursePicture::new_copy,
                                                   CoursePicture::help, CoursePicture::exit};
    const std::array<QString, 4> hints = {QStringLiteral("确定"), QStringLiteral("新建"),
                                          QStringLiteral("帮助"), QStringLiteral("退出")};
    for (int index = 0; index < 4; ++index) {
        Command1[index] = new QPushButton(Frame1);
        place_in_twips(Command1[index], 540 + 1200 * index, 1980, 600, 600);
        Command1[index]->setIcon(course_button_picture(pictures[index], twips_to_px(480)));
        Command1[index]->setIconSize(QSize(twips_to_px(480), twips_to_px(480)));
        Command1[index]->setToolTip(hints[index]);
        Command1[index]->setAccessibleName(hints[index]);
        Command1[index]->setAutoDefault(true); // Enter on a focused button presses it
        connect(Command1[index], &QPushButton::clicked, this,
                [this, index] { Command1_Click(index); });
    }

    Label3 = new QLabel(this);
    place_in_twips(Label3, 240, 3420, 6840, 960);

    // From the top: year and month, day, weekday, time. The second is taller to hold the 30-point
    // day number.
    const std::array<double, 4> date_tops = {700, 1100, 2060, 2500};
    const std::array<double, 4> date_heights = {360, 900, 360, 360};
    for (int index = 0; index < 4; ++index) {
        Label4[index] = new QLabel(this);
        Label4[index]->setAlignment(Qt::AlignCenter);
        place_in_twips(Label4[index], 5700, date_tops[index], 1380, date_heights[index]);
    }
    QFont day_font = Label4[1]->font();
    day_font.setPointSize(30);
    day_font.setBold(true);
    Label4[1]->setFont(day_font);
    Label4[1]->setStyleSheet(QStringLiteral("color: rgb(0, 64, 160);"));

    Timer1 = new QTimer(this);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
}

void Form1::Form_Load() {
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centred across the screen, with a fifth of the spare height above: a window 300 pixels
        // high on a 1080-pixel screen sits (1080 - 300) / 5 = 156 down.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 5);
    }
    Label1->setText(slogan);
    Label3->setText(credits_first + QLatin1Char('\n') + QString(80, QLatin1Char('-')) +
                    QLatin1Char('\n') + credits_second);

    // One reading of the clock feeds all four labels, so date and time cannot fall on different
    // sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    Label4[0]->setText(QStringLiteral("%1年%2月").arg(today.year()).arg(today.month()));
    Label4[1]->setText(QString::number(today.day()));
    Label4[2]->setText(QLocale::system().dayName(today.dayOfWeek(), QLocale::LongFormat));
    Label4[3]->setText(now.time().toString(QStringLiteral("hh:mm:ss")));
    m_strip_left = form_width;
    Timer1->start();
    Timer2->start();
}

void Form1::Form_Activate() {
    Text1[0]->setFocus(Qt::OtherFocusReason);
}

// Moves the strip one step left and sends it back to the right edge once it has left the window.
// From 7320 it takes 795 ticks to reach -4605, below the limit of -4600, and the next tick
// restarts it at the window's width. The position is kept in twips as a double, so rounding to
// pixels does not build up.
void Form1::Timer1_Timer() {
    if (m_strip_left > -strip_width)
        m_strip_left -= strip_step;
    else
        m_strip_left = px_to_twips(width());
    Frame2->move(twips_to_px(m_strip_left), Frame2->y());
}

void Form1::Timer2_Timer() {
    Label4[3]->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void Form1::Text1_GotFocus(int index) {
    if (!Text1[index]->text().isEmpty())
        Text1[index]->selectAll();
}

// Hovering is enough to focus a box. The check skips a box that already has the focus, as moves
// arrive continuously.
void Form1::Text1_MouseMove(int index) {
    if (!Text1[index]->hasFocus())
        Text1[index]->setFocus(Qt::MouseFocusReason);
}

// The result goes back through eventFilter: true keeps the key from the box, so Enter, Left and
// Right change boxes instead of acting on the text. The message for locked counts does not stop
// the key; the read-only state set by set_counts_locked protects the text.
bool Form1::Text1_KeyDown(int index, int key) {
    if (m_counts_locked && is_count_box(index) && is_editing_key(key))
        m_module.dialogs.show_message(QStringLiteral("数据正在使用中，不能修改。"),
                                      MessageIcon::information, QStringLiteral("说明"));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
        if (index == 5)
            Command1[0]->setFocus(Qt::OtherFocusReason);
        else
            focus_box(index + 1);
        return true;
    case Qt::Key_Left:
        // No box comes before the first, so the key is left to the box itself.
        if (index == 0)
            return false;
        focus_box(index - 1);
        return true;
    default:
        return false;
    }
}

void Form1::Command1_Click(int index) {
    switch (index) {
    case 0:
        confirm();
        break;
    case 1:
        start_new_copy();
        break;
    case 2:
        open_manual();
        break;
    case 3:
        exit_program();
        break;
    default:
        break;
    }
}

// The session is filled before the teacher is asked. Answering no therefore leaves the values
// stored but the window open and the lock unchanged, so the texts can be corrected and the next
// confirmation sets them again.
void Form1::confirm() {
    const QString question_text = Text1[2]->text();
    const QString student_text = Text1[3]->text();
    const CourseCounts counts = check_course_counts(question_text, student_text);
    if (counts.problem != CourseProblem::none) {
        refuse_counts(counts, question_text, student_text);
        return;
    }
    ExamSession& session = m_module.session;
    session.set_course_texts(
        {Text1[0]->text(), Text1[1]->text(), Text1[4]->text(), Text1[5]->text()});
    session.set_counts(counts.questions, counts.students);

    const MessageAnswer answer = m_module.dialogs.message_box(
        {QStringLiteral("请确认"),
         QStringLiteral("检查题目数") + question_text + QStringLiteral("和考生数") + student_text +
             QStringLiteral("是否正确？"),
         MessageIcon::information, MessageButtons::yes_no, 1});
    if (answer != MessageAnswer::yes)
        return;
    // Directly connected slots run inside this emit, before the counts are locked and the window
    // is hidden.
    emit courseConfirmed();
    set_counts_locked(true);
    hide();
}

void Form1::refuse_counts(const CourseCounts& counts, const QString& question_text,
                          const QString& student_text) {
    Dialogs& dialogs = m_module.dialogs;
    switch (counts.problem) {
    case CourseProblem::missing_count:
        dialogs.show_message(QStringLiteral("没有题数或考生数。"), MessageIcon::information,
                             QStringLiteral("错误"));
        if (question_text.isEmpty())
            focus_box(2);
        else if (student_text.isEmpty())
            focus_box(3);
        break;
    case CourseProblem::too_many_questions:
        dialogs.show_message(QStringLiteral("题数不能大于9"), MessageIcon::none,
                             QStringLiteral("注意"));
        // The box must be writable before the teacher is sent to it.
        set_counts_locked(false);
        focus_box(2);
        break;
    case CourseProblem::not_whole_counts:
        dialogs.show_message(QStringLiteral("题数和考生数必须是正整数。"), MessageIcon::information,
                             QStringLiteral("错误"));
        focus_box(counts.questions_at_fault ? 2 : 3);
        break;
    case CourseProblem::too_many_students:
        dialogs.show_message(QStringLiteral("考生数不能大于99999"), MessageIcon::none,
                             QStringLiteral("注意"));
        focus_box(3);
        break;
    case CourseProblem::none:
        break;
    }
}

void Form1::start_new_copy() {
    const QString program = m_module.run.app_path + QLatin1Char('/') + m_module.program_name;
    if (!m_module.desktop.start_program(program)) {
        m_module.dialogs.show_message(
            QStringLiteral("无法启动“%1”，请检查安装文件夹。").arg(program),
            MessageIcon::information, QStringLiteral("错误"));
        return;
    }
    // Reached only when the copy started: this window steps aside to the upper left, away from the
    // centred place Form_Load chooses.
    move(twips_to_px(600), twips_to_px(400));
}

// Without the manual or an application for it nothing visible happens.
void Form1::open_manual() {
    m_module.desktop.open_document(m_module.run.app_path + QStringLiteral("/使用说明.docx"));
}

void Form1::exit_program() {
    emit exitRequested();
}

void Form1::focus_box(int index) {
    Text1[index]->setFocus(Qt::OtherFocusReason);
}

// The boxes become read-only, not disabled, so they still take focus and keys and Text1_KeyDown
// can explain the refusal.
void Form1::set_counts_locked(bool locked) {
    m_counts_locked = locked;
    Text1[2]->setReadOnly(locked);
    Text1[3]->setReadOnly(locked);
}

// Returns -1 for an object that is not one of the six boxes; eventFilter relies on this before
// using the index.
int Form1::box_index(QObject* object) const {
    for (int index = 0; index < 6; ++index)
        if (Text1[index] == object)
            return index;
    return -1;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const int index = box_index(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (is_got_focus(watched, event)) {
        Text1_GotFocus(index);
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        Text1_MouseMove(index);
        break;
    case QEvent::KeyPress:
        return Text1_KeyDown(index, static_cast<QKeyEvent*>(event)->key());
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; the focus is then not reset to the first box.
    if (!event->spontaneous())
        Form_Activate();
}

// Whoever owns the windows decides whether the program may end here.
void Form1::closeEvent(QCloseEvent* event) {
    // The slot must be connected directly: the event lives only during its delivery, and its
    // accepted state is read right afterwards. It arrives accepted, so the window closes unless a
    // slot ignores it.
    emit closeRequested(event);
}

} // namespace quorvel
