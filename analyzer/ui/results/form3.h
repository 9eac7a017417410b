#pragma once

#include <QImage>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace quorvel {

class ChartPicture;
class CausePanel;
class Module1;
class ReportDocument;

// The results window: indicator grid, feature values, the two charts, the
// cause panel, the toolbar and menus. Made anew for every analysis and
// deleted when it closes.
class form3 : public QMainWindow {
    Q_OBJECT
  public:
    explicit form3(Module1& module);
    ~form3() override;

    // Menus.
    QMenu* files = nullptr;
    QAction* open = nullptr;
    QMenu* save = nullptr;
    QAction* saveall = nullptr;
    QAction* savepic = nullptr;
    QAction* savecause = nullptr;
    QMenu* print = nullptr;
    QAction* printsee = nullptr;
    QAction* printout = nullptr;
    QMenu* view = nullptr;
    QAction* se = nullptr;
    QAction* tian = nullptr;
    QAction* zbse = nullptr;
    QAction* detail = nullptr;
    QMenu* process = nullptr;
    QAction* back = nullptr;
    QAction* exit = nullptr;

    // Toolbar and its hover frame.
    std::array<QLabel*, 8> Picture4{};
    std::array<QImage, 8> Image2{};
    std::array<QFrame*, 4> Line1{};

    QLabel* Label5 = nullptr; // title
    QLabel* Label6 = nullptr; // course line
    QFrame* Shape1 = nullptr; // report progress frame
    QLabel* Label7 = nullptr; // report progress bar
    QGroupBox* Frame1 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QGroupBox* Frame4 = nullptr;
    std::array<QLabel*, 11> Label3{};
    QGroupBox* Frame2 = nullptr;
    ChartPicture* Picture1 = nullptr;
    ChartPicture* Picture2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QFrame*, 2> Line2{};
    std::array<QLabel*, 2> Label8{};
    QPushButton* Command3 = nullptr;
    QCheckBox* Check2 = nullptr;
    CausePanel* Frame3 = nullptr;

    // The file name chosen in the report's save dialog.
    QString flnamec;

    // Chart settings, 0x00BBGGRR colours.
    std::uint32_t qianjing = 0;
    std::uint32_t zbcolor = 0;
    double tianchong = 5;

    void Form_Load();
    void Form_Activate();
    void Picture1_Paint();
    void Picture2_Paint();
    void Picture4_MouseMove(int index);
    void Picture4_MouseDown(int index);
    void Picture4_MouseUp(int index);
    void Picture4_Click(int index);
    void Form_MouseMove();
    bool Form_KeyDown(int key);
    void se_Click();
    void tian_Click();
    void zbse_Click();
    // The extended item statistics of the exam shown, in a window of their own.
    void detail_Click();
    void savepic_Click();
    void back_Click();
    void open_Click();
    // The report: written, previewed, printed.
    void saveall_Click();
    void printsee_Click();
    void printout_Click();
    bool savereportpic();
    // Generates the report into m_report with the progress indicator; false
    // when it failed (the reason has been shown).
    bool makereport();
    // The spreadsheet chart: built once, later drawn again from the saved
    // workbook; Check2 lets the report use its picture.
    void Command3_Click();
    void makechart();
    void Check2_Click();
    void exit_Click();

  signals:
    // Back to the entry form.
    void backRequested();
    void exitRequested();
    // The window closed, on its own or because the program ends.
    void closed();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_menus();
    void build_toolbar(QWidget* surface);
    void build_panels(QWidget* surface);
    void fill_grid();
    void fill_feature_values();
    void fill_title_and_course_line();
    void drawtoolframe(QWidget* surface);
    void redraw_both_charts();
    void show_progress(double fraction);
    void end_progress();
    void report_failed(const QString& text);
    bool make_report_pdf(bool undo_merge, QString* pdf_path);

    Module1& m_module;
    QWidget* m_surface = nullptr;
    std::unique_ptr<ReportDocument> m_report;
};

} // namespace quorvel
