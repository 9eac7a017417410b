#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QSpinBox;

// The print preview of a PDF: one page at a time, rendered only when shown and
// at the screen's resolution for the zoom chosen, with paging, zoom and a
// print button.
class PdfPreviewDialog : public QDialog {
    Q_OBJECT

  public:
    PdfPreviewDialog(QPdfDocument* document, QWidget* parent = nullptr);

    // Pages counted from 0.
    int current_page() const;
    void go_to_page(int page);
    // 1.0 shows the page at its printed size on the screen.
    qreal zoom_factor() const;
    void set_zoom_factor(qreal factor);
    void zoom_in();
    void zoom_out();
    QPdfView* page_view() const { return m_view; }

  signals:
    void print_requested();

  private:
    void build_tool_bar();
    void zoom_chosen(int index);
    void show_page_state();

    QPdfDocument* m_document;
    QPdfView* m_view;
    QSpinBox* m_page_box = nullptr;
    QLabel* m_page_count = nullptr;
    QComboBox* m_zoom_box = nullptr;
};
