#pragma once
// Progress of a fetcher's running fetch, for a model to read on a timer from any thread.
#include <atomic>
#include <cstdint>

namespace qx {

enum class FetchPhase : int { Idle, Connecting, Body, Redirect, Probe, Done };

struct FetchProgress {
    std::atomic<int64_t> bytes{0};    // body bytes of the current answer
    std::atomic<int64_t> expected{-1}; // the current answer's Content-Length; -1 when unknown
    std::atomic<int64_t> total{0};    // body bytes of every answer this fetcher received
    std::atomic<int64_t> requests{0}; // requests sent (redirects and probes included)
    std::atomic<FetchPhase> phase{FetchPhase::Idle};
};

} // namespace qx
