// What the user does with the last take: USE it in the wall, DEL it, REPLAY
// the stones of a SHORE take.

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "shore/TakeFiles.h"
#include "shore/Trash.h"

using namespace vell::brisanca;

namespace
{
// Whether `sound` plays the take: the take itself, or a sound read from its file.
bool playsTake (const VellBrisancaProcessor::RootPtr& sound, const VellBrisancaProcessor::RootPtr& take)
{
    if (sound == nullptr)
        return false;
    if (sound == take)
        return true;
    // A take never saved shares no file.
    return take->file != juce::File() && sound->file.getFullPathName().equalsIgnoreCase (take->file.getFullPathName());
}
} // namespace

void VellBrisancaProcessor::useTake()
{
    if (lastTake == nullptr)
        return;

    placeRoot (lastTake, true);
    postStatus ("TAKE  |  " + inCapitals (lastTake->name) + " IS THE SOUND IN THE WALL");
}

bool VellBrisancaProcessor::takeOnlyInMemory() const
{
    return lastTake != nullptr && ! lastTake->file.exists();
}

void VellBrisancaProcessor::armDeleteTake()
{
    if (takeOnlyInMemory() && ! takeRuns())
        postStatus ("TAKE  |  " + inCapitals (lastTake->name) + " IS NOT SAVED: DEL AGAIN LOSES IT, NOTHING CAN PUT IT BACK");
}

bool VellBrisancaProcessor::deleteTake()
{
    if (lastTake == nullptr || takeRuns())
        return false;

    if (retracing)
        stopReplay();

    const auto name = inCapitals (lastTake->name);
    const auto file = lastTake->file;

    // Only a file in the user's Takes folder is ever moved: a take named by a
    // shared preset or project may point anywhere, and that file stays.
    const bool ours = file != juce::File() && liesInFolder (file.getFullPathName(), takesFolder());
    const bool foreign = ! ours && file.exists();
    const bool unsaved = takeOnlyInMemory();
    if (ours && file.existsAsFile())
    {
        if (! moveToTrash (file, takesFolder()))
        {
            postStatus ("TAKE  |  COULDN'T MOVE " + name + " TO THE TRASH");
            return false;
        }

        // The side file, when it passes the same checks; if not, it stays.
        moveToTrash (file.getSiblingFile (file.getFileName() + ".asd"), takesFolder());
    }

    bool inUse = playsTake (root, lastTake);
    for (const auto& slot : morphSlots)
        inUse = inUse || playsTake (slot, lastTake);

    lastTake.reset();
    takeMarks.clear();
    ++takeVersion;
    if (shoreMine)
        shore.setFolder (productFolder(), true);

    const juce::String wall = inUse ? "   THE WALL KEEPS PLAYING IT UNTIL YOU CHANGE THE SOUND" : "";
    if (foreign)
        postStatus ("TAKE  |  " + name + " FORGOTTEN: ITS FILE IS NOT IN THE TAKES FOLDER AND STAYS WHERE IT IS" + wall);
    else if (unsaved)
        postStatus ("TAKE  |  " + name + " DELETED: IT WAS NOT SAVED, NOTHING CAN PUT IT BACK" + wall);
    else
        postStatus ("TAKE  |  " + name + " IN THE TRASH (FINDER CAN PUT IT BACK)" + wall);
    return true;
}

void VellBrisancaProcessor::toggleReplay()
{
    if (lastTake == nullptr || takeFrom != TakeSource::shore || takeMarks.empty())
        return;

    if (retracing)
    {
        stopReplay();
        return;
    }

    retracing = true;
    retraceIndex = 0;
    retraceStartMs = (double) millisecondCounter();
}

void VellBrisancaProcessor::stopReplay()
{
    retracing = false;
    retraceIndex = 0;
    engine.previewPending.store (nullptr);
    engine.previewTrigger.store (true);
    engine.shoreTakePaused.store (true);
}

void VellBrisancaProcessor::replayTake (juce::uint32 nowMs)
{
    if (! retracing || lastTake == nullptr)
        return;

    // A SHORE take recording now captures the replay.
    engine.shoreTakePaused.store (false);

    const auto elapsedMs = (double) (juce::uint32) (nowMs - (juce::uint32) retraceStartMs);
    const double position = elapsedMs * 0.001 * lastTake->sampleRate;

    while (retraceIndex < takeMarks.size() && takeMarks[retraceIndex].sample <= position)
    {
        const auto mark = takeMarks[retraceIndex++];

        RootPtr sound;
        {
            const juce::ScopedLock sl (shore.lock);
            if (const auto cached = shore.loaded.find (mark.stone); cached != shore.loaded.end())
                sound = cached->second;
        }
        if (sound == nullptr || ! sound->file.getFullPathName().equalsIgnoreCase (mark.file))
            sound = juce::File::isAbsolutePath (mark.file) ? loadRoot (juce::File (mark.file)) : nullptr;
        if (sound == nullptr)
            continue; // a stone that cannot be heard any more is passed over

        previewSound (sound);
        if (engine.shoreTakeState.load() == CaptureState::recording)
            recordingMarks.push_back ({ engine.shoreTakeWritten.load(), mark.stone, mark.file });
    }

    // REPLAY ends one take length after it began, even with marks left.
    if (position > (double) lastTake->samples.size())
    {
        retracing = false;
        engine.shoreTakePaused.store (true);
    }
}
