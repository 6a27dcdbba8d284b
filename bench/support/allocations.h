// bench/support/allocations.h — heap allocation counting for the benchmarks.
//
// A program linked with bench_support has the global operator new and delete replaced by ones
// that count every allocation and its size (then use malloc and free); the counters only grow,
// so a benchmark reads them before and after what it measures.
#pragma once

namespace bench {

/// Heap allocations made by the program so far (all threads).
long long Allocations();
/// Bytes asked for by those allocations.
long long AllocatedBytes();

}  // namespace bench
