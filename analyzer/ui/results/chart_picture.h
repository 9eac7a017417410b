#pragma once

#include <QImage>
#include <QWidget>

namespace quorvel {

// A picture box with retained drawing: it shows the last image drawn into
// it and asks for a first drawing when it is first shown.
class ChartPicture : public QWidget {
    Q_OBJECT
  public:
    explicit ChartPicture(QWidget* parent = nullptr);

    void set_image(const QImage& image);
    const QImage& image() const { return m_image; }
    bool drawn() const { return !m_image.isNull(); }

  signals:
    void needs_first_drawing();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QImage m_image;
};

} // namespace quorvel
