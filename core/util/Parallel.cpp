/*
 * Runs a row loop inline when it is small, or else across at most eight threads that each take the
 * next band from a shared counter until none are left. The workers take over the caller's progress
 * context, report the share of finished bands and set a stop flag on cancellation or on an
 * exception. The caller works as worker 0, joins the rest, rethrows a stored error and then checks
 * for cancellation.
 */
#include "core/util/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "core/util/Progress.h"

namespace viramo {

void ParallelRows(int count, long long work, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    CheckCancelled();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, so there is always at least one thread.
    const int threads = static_cast<int>(std::min<unsigned>(cores, 8));
    if (work < 500'000 || count < 2) {
        body(0, count);
        ReportProgress(1);
        return;
    }
    // Bands rather than one chunk per core: the cores share the work evenly
    // whatever a band costs, and each finished band moves the progress and is
    // a point where the work can stop.
    const int bands = std::min(count, std::max(threads * 16, 1));
    const ProgressContext context = CurrentProgress();
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    auto run = [&](int worker) {
        AdoptProgress(context);
        try {
            for (int band; !stop.load(std::memory_order_relaxed) && (band = next.fetch_add(1)) < bands;) {
                // The products are taken in long long so that count * band cannot overflow; count
                // 1000 over 128 bands gives band 0 the rows 0 to 7.
                const int first = static_cast<int>(static_cast<long long>(count) * band / bands);
                const int last = static_cast<int>(static_cast<long long>(count) * (band + 1) / bands);
                body(first, last);
                ReportProgress(static_cast<double>(done.fetch_add(1) + 1) / bands);
                if (context.progress && context.progress->cancelRequested()) stop = true;
            }
        } catch (...) {
            // Each worker has its own slot, so no lock is needed; the lowest-numbered failed
            // worker's error is the one rethrown.
            errors[static_cast<size_t>(worker)] = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(run, i);
    run(0);
    for (auto& t : pool) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
    // Bands skipped after a cancellation leave the result incomplete, so Cancelled is thrown here.
    CheckCancelled();
}

}  // namespace viramo
