#include "shore/Shore.h"

#include "engine/SystemDecoder.h"
#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"
#include "shore/SoundTypes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace vell::brisanca
{
namespace
{
constexpr int maxFiles = 3000;
constexpr int publishEvery = 40;
constexpr juce::int64 minSamples = 64;
constexpr double analysedSeconds = 2.0;
constexpr double punchSeconds = 0.03;
constexpr float silentPeak = 1.0e-4f;
const char* const soundExtensions = "wav;aif;aiff;flac;ogg;mp3;m4a;caf";

// The framework's pool names every worker "Pool"; name ours after the product.
void nameShoreThread()
{
    juce::Thread::setCurrentThreadName ("VELL BRISANCA shore");
}

// A folder's identity on disk, so that a link back up the tree (or a second
// path to a folder already walked) is never walked again.
bool markWalked (const juce::File& folder, std::set<std::pair<dev_t, ino_t>>& walked)
{
    struct stat info {};
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    return walked.insert ({ info.st_dev, info.st_ino }).second;
}

// The type of a file from its name, then from the names of the two folders
// holding it; 0 when none of them names one.
int typeFromNames (const juce::File& file)
{
    int type = vell::typeFromWords (file.getFileNameWithoutExtension());
    auto folder = file.getParentDirectory();

    for (int level = 0; level < 2 && type == 0; ++level)
    {
        const auto above = folder.getParentDirectory();
        if (folder == above)
            break;
        type = vell::typeFromWords (folder.getFileName());
        folder = above;
    }
    return type;
}

// Reads the first two seconds of a file's first channel and measures them into
// a stone; false when the file gives none (unreadable, too short or silent,
// or `stopped` answered true while it was read).
bool listenTo (const juce::File& file, juce::AudioFormatManager& formats, Shore::Stone& stone,
               const std::function<bool()>& stopped)
{
    auto opened = openSoundFile (file, formats, stopped);
    if (opened.reader == nullptr || opened.frames < minSamples)
        return false;

    const double rate = opened.reader->sampleRate;
    const int n = (int) std::min<juce::int64> (opened.frames, (juce::int64) (analysedSeconds * rate));
    juce::AudioBuffer<float> buffer (1, n);
    if (! opened.reader->read (&buffer, 0, n, 0, true, false))
        return false;

    // A float file can hold anything: what is not a number is silence.
    float* x = buffer.getWritePointer (0);
    for (int k = 0; k < n; ++k)
        if (! std::isfinite (x[k]))
            x[k] = 0.0f;

    const int attackSamples = std::min ((int) (punchSeconds * rate), n);
    float peak = 0.0f, peak30 = 0.0f;
    double sumOfSquares = 0.0, sumOfChanges = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const float magnitude = std::abs (x[k]);
        peak = std::max (peak, magnitude);
        if (k < attackSamples)
            peak30 = std::max (peak30, magnitude);
        sumOfSquares += (double) x[k] * x[k];
        if (k >= 1)
        {
            const double d = (double) x[k] - x[k - 1];
            sumOfChanges += d * d;
        }
    }

    if (peak < silentPeak)
        return false;

    const double rms = std::sqrt (sumOfSquares / n);
    stone.path = file.getFullPathName();
    stone.brightness = (float) std::sqrt (sumOfChanges / std::max (sumOfSquares, 1.0e-12));
    stone.punch = (float) ((0.5 * peak30 / peak + 0.5) * peak / std::max (rms, 1.0e-6));
    stone.seconds = (float) ((double) opened.frames / rate);
    stone.x = stone.y = 0.0f;
    stone.type = typeFromNames (file);
    if (stone.type == 0)
        stone.type = vell::typeFromSound (x, n, rate, stone.seconds);
    return true;
}
} // namespace

Shore::ListenJob::ListenJob (Shore& o, const juce::File& f, int g)
    : juce::ThreadPoolJob ("listen"), owner (o), folder (f), generation (g)
{
}

bool Shore::ListenJob::shouldStop() const
{
    return shouldExit() || owner.generation.load() != generation;
}

bool Shore::ListenJob::findSoundFiles (juce::Array<juce::File>& found) const
{
    // Depth first, one folder at a time, so that every entry is a chance to
    // stop and no folder is walked twice.
    std::set<std::pair<dev_t, ino_t>> walked;
    std::vector<juce::File> toWalk;
    if (markWalked (folder, walked))
        toWalk.push_back (folder);

    bool stopped = false;
    const auto visit = [&] (const vell::FolderEntry& entry)
    {
        if (shouldStop())
        {
            stopped = true;
            return false;
        }
        if (entry.isFolder)
        {
            if (markWalked (entry.file, walked))
                toWalk.push_back (entry.file);
        }
        else if (entry.file.hasFileExtension (soundExtensions))
        {
            found.add (entry.file);
        }
        return found.size() < maxFiles;
    };

    int skipped = 0;
    while (! toWalk.empty() && found.size() < maxFiles)
    {
        const auto current = toWalk.back();
        toWalk.pop_back();
        skipped += vell::listFolder (current, visit).skippedNames;
        if (stopped)
            return false;
    }

    if (owner.generation.load() == generation)
        owner.skippedNames.store (skipped);
    return true;
}

void Shore::ListenJob::publish (const juce::Array<Stone>& list, bool final)
{
    const juce::ScopedLock sl (owner.lock);
    if (owner.generation.load() != generation)
        return;

    owner.stones = list;
    if (final)
    {
        owner.loaded.clear();
        owner.pending.clear();
        owner.done.store (true);
    }
}

juce::ThreadPoolJob::JobStatus Shore::ListenJob::runJob()
{
    nameShoreThread();

    juce::Array<juce::File> files;
    if (shouldStop() || ! findSoundFiles (files))
        return jobHasFinished;

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compare (b.getFullPathName()) < 0;
    });
    owner.total.store (files.size());

    juce::Array<Stone> found;
    for (const auto& file : files)
    {
        if (shouldStop())
            return jobHasFinished;

        // The file's reads fail once the job is told to stop, so no file,
        // however long it takes to read, holds the job.
        Stone stone;
        if (listenTo (file, owner.formats, stone, [this] { return shouldStop(); }))
            found.add (stone);

        if (shouldStop())
            return jobHasFinished;

        if (++owner.listened % publishEvery == 0)
        {
            auto copy = found;
            spread (copy);
            publish (copy, false);
        }
    }

    spread (found);
    publish (found, true);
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

    auto sound = loadRoot (file, [this] { return shouldExit() || owner.generation.load() != generation; });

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
    registerSoundFormats (formats);
}

Shore::~Shore()
{
    // Jobs stop at their next check, at the latest their next read of the
    // file in hand. Nothing of the shore is freed while one of them still
    // runs, however long that takes.
    ++generation;
    pool.stop();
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
    skippedNames.store (0);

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

juce::File rememberedShoreFolder (const juce::MemoryBlock& bytes)
{
    const auto text = vell::textFromOutsideBytes (bytes.getData(), bytes.getSize());
    for (const auto& path : { text, text.trim() })
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);
    return {};
}
} // namespace vell::brisanca
