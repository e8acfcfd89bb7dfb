#pragma once
// Splits a long loop over rows into bands shared by the cores. Small loops run
// inline, since starting threads costs more than they save. Long loops report
// their progress and stop between bands when their work is cancelled (see
// Progress.h): the body must not depend on where the bands fall.
#include <functional>

namespace viramo {

// Calls body(first, last) over disjoint ranges covering [0, count). work is a
// rough count of pixel operations; below a threshold everything runs here.
void ParallelRows(int count, long long work, const std::function<void(int first, int last)>& body);

}  // namespace viramo
