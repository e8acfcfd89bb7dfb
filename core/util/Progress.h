#pragma once
// How far a long piece of work has come, and whether its owner wants it to
// stop. The window hands a Progress to the work it runs on a worker thread;
// row loops (ParallelRows) report through the Progress of their thread and
// stop at the next band once cancelling was asked for.
#include <atomic>
#include <stdexcept>

namespace viramo {

// Thrown inside work whose owner asked it to stop; the work's results are dropped.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

class Progress {
public:
    double fraction() const { return permille_.load(std::memory_order_relaxed) / 1000.0; }
    void set(double fraction);  // clamped to 0..1, never moves back
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> permille_{0};
    std::atomic<bool> cancelled_{false};
};

// Makes progress the one this thread reports to, over the span [from, to) of
// its range, for as long as the scope lives. Scopes nest: an inner scope's
// span is a part of the outer one's, so a command of several passes can give
// each pass its share.
class ProgressScope {
public:
    ProgressScope(Progress* progress, double from = 0, double to = 1);
    // A part of the current scope's span (the thread's progress stays).
    ProgressScope(double from, double to);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress* savedProgress_;
    double savedBase_, savedSpan_;
};

// Reports fraction (0..1 of the current scope) on this thread; nothing without a scope.
void ReportProgress(double fraction);
// Throws Cancelled when this thread's work was asked to stop.
void CheckCancelled();

// What ParallelRows' worker threads take over from the thread that started them.
struct ProgressContext {
    Progress* progress = nullptr;
    double base = 0, span = 1;
};
ProgressContext CurrentProgress();
void AdoptProgress(const ProgressContext& context);

}  // namespace viramo
