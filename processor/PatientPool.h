#pragma once

// A thread pool whose teardown never kills a worker. The framework's pool
// waits a few seconds for running jobs and half a second for each worker to
// end, then kills whatever is left, which aborts the program; on a busy
// machine a worker still deleting its last job, or not yet given the CPU,
// overstays that half second. stop() interrupts every job and waits, however
// long it takes, for the jobs to end and then for every worker to end of its
// own accord, so the framework's teardown meets only finished threads.

#include <juce_core/juce_core.h>

#include <vector>

namespace vell
{
class PatientPool : public juce::ThreadPool
{
public:
    using juce::ThreadPool::ThreadPool;

    ~PatientPool() { stop(); }

    // Ends the pool for good: nothing added afterwards runs. Call it before
    // freeing what the jobs use. Safe to call again.
    void stop()
    {
        if (stopped)
            return;
        stopped = true;

        while (! removeAllJobs (true, waitSliceMs))
        {
        }

        // Each worker runs one of these and then ends; a worker cannot pick up
        // a second one, so every worker ends.
        const int workers = getNumThreads();
        for (int i = 0; i < workers; ++i)
            addJob ([this] {
                auto* worker = juce::Thread::getCurrentThread();
                worker->signalThreadShouldExit();
                const juce::ScopedLock sl (retiredLock);
                retired.push_back (worker);
                retiredSignal.signal();
            });

        for (;;)
        {
            {
                const juce::ScopedLock sl (retiredLock);
                if ((int) retired.size() == workers)
                    break;
            }
            retiredSignal.wait (waitSliceMs);
        }

        for (auto* worker : retired)
            worker->waitForThreadToExit (-1);
    }

private:
    static constexpr int waitSliceMs = 1000;

    bool stopped = false;
    juce::CriticalSection retiredLock;
    juce::WaitableEvent retiredSignal;
    std::vector<juce::Thread*> retired;
};
} // namespace vell
