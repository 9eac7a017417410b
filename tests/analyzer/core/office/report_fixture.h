#pragma once

#include "analyzer/core/state/exam_state.h"

#include <QImage>
#include <QString>

namespace quorvel {

// A class of 45 students that wrote a paper of five questions, with every
// statistic the report shows already set, and a histogram picture for it.
namespace report_fixture {

inline ExamState five_question_exam() {
    ExamState exam;
    exam.course_name = QStringLiteral("高等数学");
    exam.class_name = QStringLiteral("数学一班");
    exam.teacher = QStringLiteral("王老师");
    exam.exam_time = QStringLiteral("2026年6月");
    exam.question_count = 5;
    exam.student_count = 45;
    exam.size_arrays();
    exam.full_marks = {20, 20, 20, 15, 25};
    exam.total_full_mark = 100;
    exam.question_sum = {720.5, 650, 801, 590, 612};
    exam.grand_sum = 3373.5;
    exam.mean_total = 3373.5 / 45;
    for (int k = 0; k < 5; ++k) {
        exam.question_variance[size_t(k)] = 4.0 + k;
        exam.difficulty[size_t(k)] = 0.2 + 0.05 * k;
        exam.discrimination[size_t(k)] = 0.31 + 0.1 * k;
    }
    exam.total_variance = 132.25;
    exam.paper_difficulty = 0.2503;
    exam.paper_discrimination = 0.4412;
    exam.reliability = 0.8123;
    exam.max_total = 98;
    exam.min_total = 41.5;
    exam.score_range = 56.5;
    exam.pass_rate = QStringLiteral("86.67%");
    return exam;
}

// A bitmap like the drawn histogram: white with blue bars.
inline bool write_histogram_bmp(const QString& path) {
    QImage image(295, 190, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int bar = 0; bar < 10; ++bar)
        for (int x = 10 + bar * 28; x < 30 + bar * 28; ++x)
            for (int y = 180 - 15 * (bar % 5 + 1); y < 180; ++y)
                image.setPixel(x, y, qRgb(0, 0, 200));
    return image.save(path, "BMP");
}

} // namespace report_fixture

} // namespace quorvel
