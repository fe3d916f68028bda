#include "shore/Shore.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vell::brisanca
{
namespace
{
// The framework's pool names every worker "Pool"; name ours after the product.
void nameShoreThread()
{
    juce::Thread::setCurrentThreadName ("VELL BRISANCA shore");
}
} // namespace

Shore::ListenJob::ListenJob (Shore& o, const juce::File& f, int g)
    : juce::ThreadPoolJob ("listen"), owner (o), folder (f), generation (g)
{
}

juce::ThreadPoolJob::JobStatus Shore::ListenJob::runJob()
{
    nameShoreThread();
    if (shouldExit() || owner.generation.load() != generation)
        return jobHasFinished;

    // Listening to the folder's files comes with the sound analysis; until then
    // a folder publishes an empty map and the shore reports itself done.
    juce::Array<Stone> found;
    spread (found);

    const juce::ScopedLock sl (owner.lock);
    if (owner.generation.load() == generation)
    {
        owner.stones = found;
        owner.loaded.clear();
        owner.pending.clear();
        owner.done.store (true);
    }
    return jobHasFinished;
}

Shore::LoadJob::LoadJob (Shore& o, int i, const juce::File& f, int g)
    : juce::ThreadPoolJob ("load"), owner (o), index (i), file (f), generation (g)
{
}

juce::ThreadPoolJob::JobStatus Shore::LoadJob::runJob()
{
    nameShoreThread();
    if (shouldExit() || owner.generation.load() != generation)
        return jobHasFinished;

    auto sound = loadRoot (file);

    // Loading can outlast the owner's wait for its jobs, or a change of folder:
    // a job told to stop, or one of an older folder, touches nothing of the owner.
    if (shouldExit() || owner.generation.load() != generation)
        return jobHasFinished;

    const juce::ScopedLock sl (owner.lock);
    owner.pending.erase (index);
    if (sound != nullptr && owner.generation.load() == generation)
        owner.loaded[index] = std::move (sound);
    return jobHasFinished;
}

Shore::Shore()
{
    formats.registerBasicFormats();
}

Shore::~Shore()
{
    ++generation;
    pool.removeAllJobs (true, removeTimeoutMs);
}

void Shore::setFolder (const juce::File& newFolder, bool force)
{
    if (! force && newFolder.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
    {
        const juce::ScopedLock sl (lock);
        if (! stones.isEmpty())
            return;
    }

    const int newGeneration = ++generation;
    pool.removeAllJobs (true, removeTimeoutMs);

    folder = newFolder;
    {
        const juce::ScopedLock sl (lock);
        stones.clear();
        loaded.clear();
        pending.clear();
    }
    listened.store (0);
    total.store (0);

    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
    {
        done.store (false);
        pool.addJob (new ListenJob (*this, folder, newGeneration), true);
    }
    else
    {
        done.store (true);
    }
}

juce::Array<Shore::Stone> Shore::getStones() const
{
    const juce::ScopedLock sl (lock);
    return stones;
}

RootSamplePtr Shore::getLoaded (int index) const
{
    const juce::ScopedLock sl (lock);
    const auto it = loaded.find (index);
    return it != loaded.end() ? it->second : RootSamplePtr {};
}

juce::Array<int> Shore::nearestN (float x, float y, int n, unsigned int typeMask) const
{
    std::vector<std::pair<float, int>> pairs;
    {
        const juce::ScopedLock sl (lock);
        pairs.reserve ((size_t) stones.size());
        for (int i = 0; i < stones.size(); ++i)
        {
            const auto& s = stones.getReference (i);
            if (typeMask != 0 && (s.type < 0 || s.type > 31 || (typeMask & (1u << s.type)) == 0))
                continue;
            const float dx = s.x - x, dy = s.y - y;
            pairs.emplace_back (dx * dx + dy * dy, i);
        }
    }

    const auto count = (size_t) juce::jlimit (0, (int) pairs.size(), n);
    std::partial_sort (pairs.begin(), pairs.begin() + (std::ptrdiff_t) count, pairs.end());

    juce::Array<int> result;
    for (size_t i = 0; i < count; ++i)
        result.add (pairs[i].second);
    return result;
}

void Shore::spread (juce::Array<Stone>& list)
{
    const int n = list.size();
    if (n == 0)
        return;

    std::vector<int> order ((size_t) n);
    const auto place = [n] (int rank) { return n == 1 ? 0.5f : (float) rank / (float) (n - 1); };

    std::iota (order.begin(), order.end(), 0);
    std::sort (order.begin(), order.end(),
               [&list] (int a, int b) { return list.getReference (a).brightness < list.getReference (b).brightness; });
    for (int rank = 0; rank < n; ++rank)
        list.getReference (order[(size_t) rank]).x = place (rank);

    std::iota (order.begin(), order.end(), 0);
    std::sort (order.begin(), order.end(),
               [&list] (int a, int b) { return list.getReference (a).punch < list.getReference (b).punch; });
    for (int rank = 0; rank < n; ++rank)
        list.getReference (order[(size_t) rank]).y = place (rank);
}

juce::File Shore::factoryFolder()
{
    return factorySoundFolder();
}

juce::File settingsFile()
{
    return productFolder().getChildFile ("Shore Folder.txt");
}
} // namespace vell::brisanca
