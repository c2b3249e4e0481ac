#pragma once
// A RunFeedback that records what a run tells (its progress reports, the parts it enters,
// the files it puts in place) and can ask it to stop at a given point, for tests of runs
// without their window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/runfeedback.h"

namespace orv::test {

class RecordingFeedback : public RunFeedback {
  public:
    // Asks for the stop as the part `at` begins or once the file `at` is in place.
    void StopAt(std::string at) { stopAt_ = std::move(at); }
    // Asks for the stop at the `n`th progress report (counted from 1).
    void StopAtReport(std::size_t n) { stopAfter_ = n; }

    void Report(std::int64_t done, std::int64_t total) override {
        // A window's feedback pumps its events: only the thread that started the run may
        // report.
        if (std::this_thread::get_id() != owner_) ++offThread;
        reports.emplace_back(done, total);
        if (stopAfter_ != 0 && reports.size() >= stopAfter_) Cancel();
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    std::vector<std::string> stages;   // every part named, in order
    std::vector<std::string> written;  // every file told of, in order (a test may clear it)
    int offThread = 0;

  protected:
    void OnStage(const std::string& what) override {
        stages.push_back(what);
        if (what == stopAt_) Cancel();
    }
    void OnWrote(const std::string& path) override {
        written.push_back(path);
        if (path == stopAt_) Cancel();
    }

  private:
    std::string stopAt_;
    std::size_t stopAfter_ = 0;
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace orv::test
