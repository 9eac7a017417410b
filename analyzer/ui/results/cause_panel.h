#pragma once

#include <QGroupBox>
#include <QString>

#include <array>

class Dialogs;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

struct ExamState;

// The cause-analysis panel of the results window (its frame Frame3): the
// teacher ticks preset causes and a custom one, turns them into an editable
// numbered text, edits it, appends earlier cause files to it and saves it to
// a cause file. The text is mirrored into the exam's cause_text for the
// report.
class CausePanel : public QGroupBox {
    Q_OBJECT
  public:
    CausePanel(ExamState& exam, Dialogs& dialogs, QWidget* parent = nullptr);

    // The size the results window gives the panel, in twips.
    static constexpr double design_width = 4400;
    static constexpr double design_height = 3900;

    QLabel* Label4 = nullptr;
    // The tick boxes show no text: the caption is the label beside each.
    std::array<QCheckBox*, 10> Check1{};
    // Captions of the preset causes; Label9[9] is always hidden and empty.
    std::array<QLabel*, 10> Label9{};
    QLabel* Label10 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    // Switches the views. Its property "Tag" is "0" in the choice view and
    // "1" in the text view; "picture" is the bitmap it shows, 101 or 102.
    QPushButton* Command2 = nullptr;
    // Imports a cause file.
    QPushButton* Command1 = nullptr;

    // Running number of the ticked causes while the text is built.
    int xunhuan = 0;

    void Command2_Click();
    void Text2_DblClick();
    void Text2_Change();
    void Label9_Click(int index);
    void Label10_Click();
    void Label9_MouseMove(int index);
    void Label10_MouseMove();
    void Frame3_MouseMove();
    void Command1_Click();
    // The results window's menu item "保存原因" and Ctrl+R call this.
    void savecause_Click();

    // The text of Text2 with CR LF line ends: what is saved and what
    // cause_text holds.
    QString cause_text_of_Text2() const;
    bool in_text_view() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void build_controls();
    void build_text();
    void leave_text_view();
    void show_choice_view(bool choice);
    void set_Command2_picture(int number);
    void place_Label4();
    void paint_captions_black();

    ExamState& m_exam;
    Dialogs& m_dialogs;
};

} // namespace quorvel
