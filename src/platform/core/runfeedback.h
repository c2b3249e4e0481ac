#pragma once
// What a run tells whoever started it, without any window: how far it is (Progress, so
// the readers and engine members it calls report into it, or into a ProgressPart of it),
// whether to stop, the part under way, and the files it has put in place.
//
// A run (`Result Run…(SurferRef, const Options&, RunFeedback&)`) names its parts as it
// enters them and each file as soon as it stands under its final name:
//   feedback.Stage("Blanking the cusp area");
//   ...
//   staged.Commit();
//   feedback.Wrote({blankedGrid, heightGrid});
// so that a stop or a failure later on can say truly what is there. A window passes its
// StepFeedback (platform/progressbar.h), which moves the step's bar, turns Esc into a
// stop and leaves the line "Stopped: <part>. Written before the stop: <files>."; tests
// pass a recording one. Code with nobody to tell passes a plain RunFeedback, which keeps
// the stage and the files and is cancelled only through Cancel().
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/progress.h"

namespace orv {

class RunFeedback : public Progress {
  public:
    // `stage`: what the run is called until it names a part of its own.
    explicit RunFeedback(std::string stage = {}) : stage_(std::move(stage)) {}

    // The part of the run now under way, as a stop names it.
    void Stage(std::string what) {
        stage_ = std::move(what);
        OnStage(stage_);
    }
    const std::string& Stage() const { return stage_; }

    // `path` now stands under its final name (written or replaced); an empty one (a part
    // that wrote nothing) is passed over.
    void Wrote(const std::string& path) {
        if (path.empty()) return;
        written_.push_back(path);
        OnWrote(path);
    }
    void Wrote(const std::vector<std::string>& paths) {
        for (const std::string& p : paths)
            Wrote(p);
    }
    // The files put in place so far, in the order told (a file replaced twice, twice).
    const std::vector<std::string>& Written() const { return written_; }

  protected:
    // Told after the stage changed and after a file was noted, for a window to show.
    virtual void OnStage(const std::string& what) { (void)what; }
    virtual void OnWrote(const std::string& path) { (void)path; }

  private:
    std::string stage_;
    std::vector<std::string> written_;
};

// The share of one item of a batch in the batch's feedback, for a run called item by
// item: its reports move `whole` through [from, to] (fractions of the whole, set per item
// with SetRange) and never back, so that a run of several engine members does not refill
// the bar; it stops when `whole` does; the files it is told of are told to `whole`, so a
// stop line names them. The parts it names are the item's own (the whole keeps naming the
// batch); `onStage`, when given, hears them.
class RunFeedbackPart : public RunFeedback {
  public:
    explicit RunFeedbackPart(RunFeedback& whole,
                             std::function<void(const std::string&)> onStage = {})
        : whole_(whole), onStage_(std::move(onStage)) {}

    // The item's share: [from, to] of the whole; reports the start at once.
    void SetRange(double from, double to) {
        from_ = from;
        to_ = to;
        Report(0, 1);
    }
    void Report(std::int64_t done, std::int64_t total) override {
        // An empty part is finished as soon as it starts.
        const double part =
            total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                      : 1.0;
        shown_ = std::max(shown_, from_ + (to_ - from_) * part);
        whole_.Report(static_cast<std::int64_t>(shown_ * ProgressPart::kScale + 0.5),
                      ProgressPart::kScale);
    }
    bool Cancelled() const override { return RunFeedback::Cancelled() || whole_.Cancelled(); }

  protected:
    void OnStage(const std::string& what) override {
        if (onStage_) onStage_(what);
    }
    void OnWrote(const std::string& path) override { whole_.Wrote(path); }

  private:
    RunFeedback& whole_;
    std::function<void(const std::string&)> onStage_;
    double from_ = 0, to_ = 0, shown_ = 0;
};

}  // namespace orv
