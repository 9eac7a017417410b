#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvel {

class Module1;

// The score-entry window: the full marks, every student's scores with their
// corrections, the totals list and the score file. It shows the state of
// entry the session holds and passes the teacher's input on; it lives for the
// whole run, hidden and shown.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(Module1& module);

    // Upper half: full marks.
    QGroupBox* Frame1 = nullptr;
    std::array<QLineEdit*, 10> Text1{};
    std::array<QLabel*, 10> Text1_label{};
    QPushButton* indata = nullptr;
    QPushButton* sure_mf = nullptr;
    QPushButton* again_mf = nullptr;
    QPushButton* retrn = nullptr;
    QLabel* Label5 = nullptr;
    // Lower half: scores.
    QLabel* Label4 = nullptr;
    QGroupBox* Frame3 = nullptr;
    std::array<QComboBox*, 10> Combo1{};
    std::array<QLabel*, 10> Combo1_label{};
    QPushButton* outdata = nullptr;
    QPushButton* recorrect = nullptr;
    QPushButton* sure_gsf = nullptr;
    QPushButton* analyse = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;

    // Form variables.
    int n = 0;
    int ernum = 0;
    int i1 = 0;
    int i2 = 0;
    QString mess;
    std::int16_t initial_scale_width = 0;
    std::int16_t initial_scale_height = 0;
    QString outdatapath;

    void Form_Load();
    void Form_Activate();
    void Form_Resize();

    void Text1_GotFocus(int index);
    bool Text1_KeyDown(int index, int key);
    void sure_mf_Click();
    void again_mf_Click();
    void retrn_Click();

    void Combo1_GotFocus(int index);
    bool Combo1_KeyDown(int index, int key);
    void Combo1_Change(int index);
    void Combo1_Click(int index);
    void sure_gsf_Click();
    void recorrect_Click();
    void analyse_Click();
    // The grade workbook: made once, then reopened.
    void Command1_Click();

    // Score file: save, with the dialog the first time; load.
    bool outdata_Click();
    // Ctrl+S and the 保存 button: save, then entry goes on where it stands.
    void save_scores();
    void indata_Click();

    // Scores entered, loaded or corrected and not saved since.
    bool scores_unsaved() const;

    // The three background colours of the input boxes.
    static QColor open_colour();
    static QColor confirmed_colour();
    static QColor inactive_colour();
    static QColor box_colour(const QWidget* box);

  signals:
    // Back to the course form.
    void backRequested();
    // The item statistics are computed: the results are wanted.
    void analysisRequested();
    // The window is being closed; ignoring the event keeps it open.
    void closeRequested(QCloseEvent* event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_controls();
    void store_geometry_tags();
    int questions() const;
    int students() const;
    int students_entered() const;
    bool full_marks_confirmed() const;
    void check_score_limit(int index);
    void complete_entry_boxes();
    void refill_totals_list();
    void show_complete_entry_label();
    void show_full_marks_confirmed();
    void show_loaded_students(int count);
    bool write_score_file(const QString& path);
    void focus_score_box(int index);
    void focus_where_entry_goes_on(QWidget* held_before);
    bool has_typed_correction(int index) const;

    Module1& m_module;
    QList<QWidget*> m_controls;
};

// The list entry of a student's score: the number "00", three blanks, the text.
QString score_entry(int student, const QString& score_text);
// The score text of a list entry, without its student number.
QString score_text_of_entry(const QString& entry);

} // namespace quorvel
