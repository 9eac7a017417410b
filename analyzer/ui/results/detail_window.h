#pragma once

#include "analyzer/core/stats/detail_table.h"

#include <QWidget>

#include <array>

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvel {

// The window "详细指标": per question the item-total and item-rest
// correlation, alpha without the question, the discrimination band and the
// hints (flagged questions in red), the paper's alpha, standard deviation,
// standard error, skewness and kurtosis, and a button that exports it all as
// a workbook. It shows the figures it was given; deleted when it closes.
class DetailWindow : public QWidget {
    Q_OBJECT
  public:
    DetailWindow(const ExtendedStatistics& figures, const QString& course_name, Dialogs& dialogs,
                 QWidget* parent = nullptr);

    QTableWidget* table = nullptr;
    std::array<QLabel*, 5> paper_captions{};
    std::array<QLabel*, 5> paper_values{};
    QPushButton* export_button = nullptr;

    // Asks where to save and writes the workbook; a failure is shown with its
    // reason and leaves no file.
    void export_workbook();

  private:
    void fill_table();
    QWidget* make_paper_figures();

    DetailTable m_table;
    QString m_course_name;
    Dialogs& m_dialogs;
};

} // namespace quorvel
