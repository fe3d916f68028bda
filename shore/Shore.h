#pragma once

// The SHORE: a sonic map of one folder of sounds, listened to in the background
// on a pool of its own, with a small cache of stone sounds loaded on demand.

#include "engine/RootSample.h"
#include "processor/PatientPool.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <set>

namespace vell::brisanca
{
class Shore
{
public:
    // One analysed sound file on the map.
    struct Stone
    {
        juce::String path;
        float brightness = 0.0f;
        float punch = 0.0f;
        float seconds = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        int type = 0;
    };

    // Walks a folder and publishes its stones.
    class ListenJob : public juce::ThreadPoolJob
    {
    public:
        ListenJob (Shore& owner, const juce::File& folder, int generation);
        JobStatus runJob() override;

        Shore& owner;
        juce::File folder;
        int generation;

    private:
        // Told to exit, or the owner moved on to another folder.
        bool shouldStop() const;
        // At most 3000 sound files under `folder`; false when told to stop.
        // Counts the names it had to skip into the owner's `skippedNames`.
        bool findSoundFiles (juce::Array<juce::File>& found) const;
        // Replaces the owner's stones unless the owner moved on; the final
        // publication also empties the cache and marks the shore done.
        void publish (const juce::Array<Stone>& list, bool final);
    };

    // Loads the full sound of one stone into the cache.
    class LoadJob : public juce::ThreadPoolJob
    {
    public:
        LoadJob (Shore& owner, int index, const juce::File& file, int generation);
        JobStatus runJob() override;

        Shore& owner;
        int index;
        juce::File file;
        int generation;
    };

    Shore();
    ~Shore();

    // Message thread: listen to `folder` (again when `force`).
    void setFolder (const juce::File& newFolder, bool force);

    juce::Array<Stone> getStones() const;
    RootSamplePtr getLoaded (int index) const;

    // Indices of at most `n` stones nearest to (x, y) whose type passes `typeMask`
    // (0 = every type), nearest first. Takes `lock` itself.
    juce::Array<int> nearestN (float x, float y, int n, unsigned int typeMask) const;

    // Sets x and y of every stone by its rank in brightness and punch.
    static void spread (juce::Array<Stone>& stones);

    // The shared application data folder / "Application Support" / "HALVICOR" /
    // "VELL BRISANCA" / "Factory". Creates nothing.
    static juce::File factoryFolder();

    juce::File folder;
    vell::PatientPool pool { 2 };
    juce::AudioFormatManager formats;
    juce::CriticalSection lock;
    juce::Array<Stone> stones;
    std::map<int, RootSamplePtr> loaded;
    std::set<int> pending;
    std::atomic<int> listened { 0 };
    std::atomic<int> total { 0 };
    std::atomic<int> skippedNames { 0 }; // names under the folder that are not UTF-8
    std::atomic<bool> done { true };
    std::atomic<int> generation { 0 };

    static constexpr int removeTimeoutMs = 4000;

private:
    JUCE_DECLARE_NON_COPYABLE (Shore)
};

// The user's Music folder / "Halvicor" / "VELL BRISANCA" / "Shore Folder.txt":
// the path of the chosen shore folder. Creates nothing.
juce::File settingsFile();

// The folder the bytes of that file name: their text as it stands or, for a
// file edited by hand, without the white space around it, whichever is the
// absolute path of a folder; no file otherwise. The one reading of the file,
// which its writer checks what it writes with.
juce::File rememberedShoreFolder (const juce::MemoryBlock& bytes);
} // namespace vell::brisanca
