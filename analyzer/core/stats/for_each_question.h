#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <vector>

namespace quorvel {

// Runs work(k) for every question k; a large class shares the questions out
// over the thread pool. Each question's figures are computed alone and in
// their own order, so the results are the same either way.
template <typename Work> void for_each_question(int question_count, int students, Work work) {
    constexpr long long scores_worth_sharing = 1 << 16;
    if (question_count < 2 ||
        static_cast<long long>(question_count) * students < scores_worth_sharing) {
        for (int k = 0; k < question_count; ++k)
            work(k);
        return;
    }
    std::vector<int> questions(static_cast<std::size_t>(question_count), 0);
    for (int k = 0; k < question_count; ++k)
        questions[static_cast<std::size_t>(k)] = k;
    QtConcurrent::blockingMap(questions, [&work](int k) { work(k); });
}

} // namespace quorvel
