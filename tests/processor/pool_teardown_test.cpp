// Tearing down the processor and the shore waits for their pools' workers
// however long those take, and never kills one. A worker that is still
// freeing its last job stands in for one a busy machine has not given the CPU.
#include "processor/VellBrisancaProcessor.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using vell::brisanca::Shore;

namespace
{
// Held by a job; when the worker frees the job, this keeps the worker busy for
// longer than the framework's pool waits for a worker before killing it.
struct SlowToFree
{
    SlowToFree (std::atomic<bool>& freeingFlag, std::atomic<bool>& freedFlag) : freeing (freeingFlag), freed (freedFlag) {}

    std::atomic<bool>& freeing;
    std::atomic<bool>& freed;

    ~SlowToFree()
    {
        freeing.store (true);
        std::this_thread::sleep_for (std::chrono::seconds (2));
        freed.store (true);
    }
};

// Queues a job that runs at once and then keeps its worker busy freeing it;
// returns once the worker is inside that.
void parkWorkerFreeingAJob (juce::ThreadPool& pool, std::atomic<bool>& freeing, std::atomic<bool>& freed)
{
    auto held = std::make_shared<SlowToFree> (freeing, freed);
    pool.addJob ([held = std::move (held)] {});
    ASSERT_TRUE (vell::testkit::waitUntil ([&] { return freeing.load(); }));
}
} // namespace

TEST (PoolTeardown, OwnersWaitForAWorkerStillFreeingItsLastJob)
{
    {
        SCOPED_TRACE ("processor");
        std::atomic<bool> freeing { false }, freed { false };
        auto p = std::make_unique<VellBrisancaProcessor>();
        parkWorkerFreeingAJob (p->morphPool, freeing, freed);
        p.reset();
        EXPECT_TRUE (freed.load());
    }
    {
        SCOPED_TRACE ("shore");
        std::atomic<bool> freeing { false }, freed { false };
        auto shore = std::make_unique<Shore>();
        parkWorkerFreeingAJob (shore->pool, freeing, freed);
        shore.reset();
        EXPECT_TRUE (freed.load());
    }
}
