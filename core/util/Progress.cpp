/*
 * Keeps a thread-local context that maps a scope's 0..1 onto a slice of a shared Progress. Scopes
 * save that context and restore it in stack order.
 */
#include "core/util/Progress.h"

#include <algorithm>

namespace viramo {

namespace {
thread_local ProgressContext current;
}

void Progress::set(double fraction) {
    // Kept in thousandths, so 0.4567 becomes 456.
    const int v = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000.0);
    int old = permille_.load(std::memory_order_relaxed);
    // Only ever raises the value, so bands that finish out of order on other threads never move it
    // back.
    while (v > old && !permille_.compare_exchange_weak(old, v, std::memory_order_relaxed)) {
    }
}

ProgressScope::ProgressScope(Progress* progress, double from, double to)
    : savedProgress_(current.progress), savedBase_(current.base), savedSpan_(current.span) {
    current.progress = progress;
    current.base = from;
    current.span = to - from;
}

ProgressScope::ProgressScope(double from, double to)
    : savedProgress_(current.progress), savedBase_(current.base), savedSpan_(current.span) {
    // An outer base 0.2 and span 0.5 with from 0.5 and to 1 give base 0.45 and span 0.25.
    current.base = savedBase_ + savedSpan_ * from;
    current.span = savedSpan_ * (to - from);
}

ProgressScope::~ProgressScope() {
    // Marks the scope's end as reached even when its work reported less.
    if (current.progress) current.progress->set(current.base + current.span);
    current.progress = savedProgress_;
    current.base = savedBase_;
    current.span = savedSpan_;
}

void ReportProgress(double fraction) {
    if (current.progress) current.progress->set(current.base + current.span * fraction);
}

void CheckCancelled() {
    if (current.progress && current.progress->cancelRequested()) throw Cancelled();
}

ProgressContext CurrentProgress() { return current; }
void AdoptProgress(const ProgressContext& context) { current = context; }

}  // namespace viramo
