#pragma once
// A Progress that records what a long operation reports and can ask it to stop after a
// number of reports, for tests of operations that take one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/progress.h"

namespace orv::test {

class RecordingProgress : public Progress {
  public:
    // stopAfter > 0: asks for the stop at that report (counted from 1).
    explicit RecordingProgress(std::size_t stopAfter = 0) : stopAfter_(stopAfter) {}

    void Report(std::int64_t done, std::int64_t total) override {
        // A window's progress pumps its events: only the thread that started the
        // operation may report.
        if (std::this_thread::get_id() != owner_) ++offThread;
        reports.emplace_back(done, total);
        if (stopAfter_ != 0 && reports.size() >= stopAfter_) Cancel();
    }

    // The reports (those from `from` up to `to`) went from 0 to their total, never
    // backwards, with one total throughout, all from the thread that made this object.
    ::testing::AssertionResult InOrder(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        if (offThread != 0)
            return ::testing::AssertionFailure() << offThread << " reports from other threads";
        to = std::min(to, reports.size());
        if (from >= to) return ::testing::AssertionFailure() << "no report";
        const std::int64_t total = reports[from].second;
        if (reports[from].first != 0)
            return ::testing::AssertionFailure() << "first report " << reports[from].first;
        for (std::size_t i = from; i < to; ++i) {
            if (reports[i].second != total)
                return ::testing::AssertionFailure()
                       << "report " << i << " has total " << reports[i].second << ", not " << total;
            if (i > from && reports[i].first < reports[i - 1].first)
                return ::testing::AssertionFailure()
                       << "report " << i << " went back from " << reports[i - 1].first << " to "
                       << reports[i].first;
        }
        if (reports[to - 1].first != total)
            return ::testing::AssertionFailure()
                   << "last report " << reports[to - 1].first << " of " << total;
        return ::testing::AssertionSuccess();
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    int offThread = 0;

  private:
    std::size_t stopAfter_;
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace orv::test
