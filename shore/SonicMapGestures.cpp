// The SHORE view's gestures: audition, KEEP and BACK, the HUELLA trace, GATHER,
// the CURRENT cursor, the type chips, FOLDER, MINE and DELETE.

#include "shore/SonicMap.h"

#include "amalgama/MorphView.h"
#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/OutsideFiles.h"
#include "shore/ShoreMapGeometry.h"
#include "shore/TakeFiles.h"
#include "shore/Trash.h"
#include "shore/TypeChips.h"
#include "ui/kit/ChooserStarts.h"
#include "ui/kit/ShowDialog.h"
#include "ui/kit/ShowMenu.h"

namespace vell::brisanca::ui
{
namespace
{
juce::String nameOf (const juce::File& file) { return inCapitals (file.getFileNameWithoutExtension()); }

juce::String nameOf (const Shore::Stone& stone) { return nameOf (juce::File (stone.path)); }

// Case is ignored, so two spellings of one path that differ only in capitals count as the same
// file. A null sound holds no file.
bool holdsFile (const RootSamplePtr& sound, const juce::File& file)
{
    return sound != nullptr && sound->file.getFullPathName().equalsIgnoreCase (file.getFullPathName());
}

// A point p + (q - p) * k / n of a drag's path.
juce::Point<float> along (juce::Point<float> p, juce::Point<float> q, int k, int n)
{
    return p + (q - p) * ((float) k / (float) n);
}
} // namespace

// The first case that fits takes the click: menu click, type chip, Shift, a running take, then
// audition or the CURRENT cursor. A case that starts a drag sets its own flag (tracing, gathering
// or placingCurrent), by which mouseDrag and mouseUp pick the matching branch; with none set, the
// drag is an audition.
void SonicMap::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    const auto pos = e.position;

    // Remembered until mouseUp, because the drag and release of a menu click must not audition or
    // keep anything.
    menuClick = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    if (menuClick)
    {
        const int s = stoneAt (pos);
        if (processor.shoreMine && s >= 0)
            showDeleteMenu (juce::File (stones.getReference (s).path));
        return;
    }

    // These boxes were stored by drawTypes at the last paint. Chips are tested before stones, so a
    // stone lying under a chip cannot be hit.
    for (const auto& [area, type] : typeChips)
        if (area.contains (pos))
        {
            typeChipClicked (type);
            return;
        }

    if (e.mods.isShiftDown())
    {
        gatherStart (pos);
        return;
    }

    if (processor.engine.shoreTakeState.load() == CaptureState::recording)
    {
        tracing = true;
        // The pause is lifted while the mouse is held and set again in mouseUp.
        processor.engine.shoreTakePaused.store (false);
        beginCursorGestures();
        lastTrace = pos;
        traceAt (pos);
        return;
    }

    if (! currentOn())
    {
        if (const int s = stoneAt (pos); s >= 0)
            audition (s);
        return;
    }

    if (! inPointerArea (getWidth(), getHeight(), pos))
        return;

    placingCurrent = true;
    beginCursorGestures();
    setCursor (pos);
    if (const int s = stoneAt (pos); s >= 0)
        if (auto sound = soundOf (s))
            processor.previewSound (std::move (sound));
}

void SonicMap::mouseDrag (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    if (menuClick)
        return;

    if (tracing)
    {
        // A fast drag arrives as points far apart, so the path between them is walked in steps of
        // about 4 px and stones on the way are not jumped over: 18 px gives 4 steps of 4.5 px. A
        // tiny move still makes one step.
        const int n = std::max (1, (int) (lastTrace.getDistanceFrom (pos) / 4.0f));
        for (int k = 1; k <= n; ++k)
            traceAt (along (lastTrace, pos, k, n));
        lastTrace = pos;
    }
    else if (gathering)
    {
        const int n = std::max (1, (int) (lastGather.getDistanceFrom (pos) / 3.0f));
        for (int k = 1; k <= n; ++k)
            gatherAt (along (lastGather, pos, k, n));
        lastGather = pos;
    }
    else if (placingCurrent)
    {
        setCursor (pos);
    }
    else
    {
        hover = stoneAt (pos);
        // Only noted, not played: mouseUp auditions a stone that is still pending.
        if (hover >= 0 && hover != auditionStone)
            pendingStone = hover;
    }
}

void SonicMap::mouseUp (const juce::MouseEvent&)
{
    if (menuClick)
    {
        menuClick = false;
        return;
    }

    if (tracing)
    {
        tracing = false;
        processor.engine.shoreTakePaused.store (true);
        endCursorGestures();
    }
    else if (gathering)
    {
        gatherEnd();
    }
    else if (placingCurrent)
    {
        endCursorGestures();
        placingCurrent = false;
    }
    else
    {
        // A stone still waiting is auditioned before keep(), so that the drag's last stone is the
        // one laid down.
        if (pendingStone >= 0)
        {
            const int stone = pendingStone;
            pendingStone = -1;
            audition (stone);
        }
        keep();
    }
}

// `stone` must be a valid index into the view's own `stones`. A sound the shore has not loaded is
// read from its file here, and callers check the result for null.
RootSamplePtr SonicMap::soundOf (int stone) const
{
    const juce::File file (stones.getReference (stone).path);
    // The cache is indexed by the shore's own stones: only trust an entry of this file.
    if (auto cached = processor.shore.getLoaded (stone); holdsFile (cached, file))
        return cached;
    return loadRoot (file);
}

void SonicMap::stopAuditionSound() { processor.previewSound ({}); }

void SonicMap::audition (int stone)
{
    if (stone < 0 || stone >= stones.size())
        return;

    // Only the first stone of a run saves the root. With A as the root, auditioning B and then C
    // leaves `soundBefore` at A, so back() returns to A and not to B.
    if (! auditioning)
    {
        soundBefore = processor.root;
        auditioning = true;
    }
    lastAuditionMs = msClock();

    auto sound = soundOf (stone);
    if (sound == nullptr)
        return;

    processor.previewSound (sound);
    const auto& s = stones.getReference (stone);
    auto& engine = processor.engine;
    if (engine.shoreTakeState.load() == CaptureState::recording)
    {
        // The mark ties the stone to how much of the take is written so far. The path goes in
        // beside the index, which means something only for the list it was taken from.
        processor.recordingMarks.push_back ({ engine.shoreTakeWritten.load(), stone, s.path });
        refreshHuellaStones();
    }

    if (tracing)
    {
        // A trace stops here: its stones are previewed, but the root stays as it was.
        auditionStone = stone;
        post ("HUELLA  |  " + nameOf (s));
        return;
    }

    if (sound != processor.root)
        processor.applyRoot (sound);
    auditionStone = stone;
    post ("SHORE  |  " + nameOf (s) + "   (LET GO = KEEP, ESC = BACK)");
}

void SonicMap::keep()
{
    if (! auditioning)
        return;

    // The order matters: the old root goes back first, so placeRoot starts from the sound held
    // before the audition and not from the auditioned one. `kept` holds the new sound meanwhile.
    auto kept = processor.root;
    if (soundBefore != processor.root)
        processor.applyRoot (soundBefore);
    processor.placeRoot (kept, true);
    auditioning = false;
    soundBefore.reset();

    if (kept != nullptr)
        post ("SHORE  |  " + inCapitals (kept->name) + " LAID DOWN");
}

void SonicMap::back()
{
    stopAuditionSound();
    if (! auditioning)
        return;

    if (soundBefore != processor.root)
        processor.applyRoot (soundBefore);
    auditioning = false;
    soundBefore.reset();
    // With no stone marked as auditioned, the next drag can pick the same stone again.
    auditionStone = -1;
    post ("SHORE  |  BACK TO THE SOUND YOU HAD");
}

// Each begin needs its matching end, or the host would take the parameters as still held. The pair
// brackets a whole drag, so the many moves made by setCursor belong to one edit.
void SonicMap::beginCursorGestures()
{
    processor.params[(size_t) P::shore_x]->beginChangeGesture();
    processor.params[(size_t) P::shore_y]->beginChangeGesture();
}

void SonicMap::endCursorGestures()
{
    processor.params[(size_t) P::shore_x]->endChangeGesture();
    processor.params[(size_t) P::shore_y]->endChangeGesture();
}

void SonicMap::setCursor (juce::Point<float> p)
{
    const auto at = mapPosition (getWidth(), getHeight(), p);
    for (const auto& [index, value] : { std::pair { P::shore_x, at.x }, std::pair { P::shore_y, at.y } })
    {
        auto* parameter = processor.params[(size_t) index];
        // The host is given values from 0 to 1, so the map value goes through the parameter's own
        // range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

// The cursor follows each point inside the pointer area, but a stone sounds only if it is not the
// last one auditioned and more than traceGapMs has passed since then. One crossed too early is
// passed by, not queued.
void SonicMap::traceAt (juce::Point<float> p)
{
    if (! inPointerArea (getWidth(), getHeight(), p))
        return;

    setCursor (p);
    const int s = stoneAt (p);
    if (s >= 0 && s != auditionStone && msClock() - lastAuditionMs > traceGapMs)
        audition (s);
}

// The empty slots are collected once, so each gathered stone has a fixed slot: with 1 and 3 empty,
// the first stone goes to 1 and the second to 3. Slot 0 is not offered. With no empty slot the
// gesture still runs, but gatherAt takes nothing.
void SonicMap::gatherStart (juce::Point<float> p)
{
    gathering = true;
    gathered.clearQuick();
    freeSlots.clearQuick();
    for (int slot = 1; slot < (int) processor.morphSlots.size(); ++slot)
        if (processor.morphSlots[(size_t) slot] == nullptr)
            freeSlots.add (slot);

    if (freeSlots.isEmpty())
        post ("GATHER  |  AMALGAMA IS FULL (B .. H): TAKE A SOUND OUT FIRST");

    lastGather = p;
    gatherAt (p);
}

void SonicMap::gatherAt (juce::Point<float> p)
{
    const int s = stoneAt (p);
    // A stone is taken once, and the count stops at the number of empty slots, so each entry of
    // `gathered` has its partner at the same index in `freeSlots`.
    if (s < 0 || gathered.size() >= freeSlots.size() || gathered.contains (s))
        return;

    gathered.add (s);
    if (auto sound = soundOf (s))
        processor.previewSound (std::move (sound));
    repaint();
}

// The slots are filled only on release; during the drag the stones are just previewed and ringed.
// A file that fails to load is left out of the message.
void SonicMap::gatherEnd()
{
    gathering = false;
    stopAuditionSound();

    juce::StringArray entries;
    for (int k = 0; k < gathered.size() && k < freeSlots.size(); ++k)
    {
        const int stone = gathered[k];
        // The list may have become shorter since the index was gathered. The slot meant for that
        // stone is then skipped, not handed to the next one.
        if (stone >= stones.size())
            continue;
        const juce::File file (stones.getReference (stone).path);
        if (processor.loadMorphSlot (freeSlots[k], file))
            entries.add (MorphView::letterOf (freeSlots[k]) + " " + nameOf (file));
    }

    if (! entries.isEmpty())
        post ("GATHER  |  " + entries.joinIntoString ("   ") + "   (AMALGAMA: MOVE THE POINT TOWARD THEM)");

    gathered.clearQuick();
    repaint();
}

void SonicMap::typeChipClicked (int type)
{
    const auto mask = clickedTypeMask ((unsigned int) processor.shoreTypes, type);
    processor.shoreTypes = (int) mask;
    processor.currentStone = -1;
    post (typeFilterStatus (mask));
    repaint();
}

void SonicMap::chooseFolder()
{
    // The chooser is a member because it must outlive this call while its window is open. The view
    // may be gone when the answer comes, hence the SafePointer.
    chooser = std::make_unique<juce::FileChooser> ("A folder of sounds for the shore",
                                                   ui::shoreChooserStart (processor.shore.folder, Shore::factoryFolder()),
                                                   juce::String());
    ui::launchChooser (*chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                       *this, [view = juce::Component::SafePointer<SonicMap> (this)] (const juce::FileChooser& c)
                       {
                           if (view != nullptr)
                               view->folderChosen (c.getResult());
                       });
}

void SonicMap::folderChosen (const juce::File& folder)
{
    // A cancelled chooser gives an empty File, which ends here.
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    // A settings folder that cannot be made, or a full disk: the folder is used
    // now, not remembered, and the one remembered before stays.
    // So is a folder whose path would not read back as that folder.
    const auto remembered = settingsFile();
    const auto path = folder.getFullPathName().toStdString();
    const juce::MemoryBlock bytes (path.data(), path.size());
    if (rememberedShoreFolder (bytes) == folder && remembered.getParentDirectory().createDirectory().wasOk())
        vell::writeWholeFile (remembered, bytes.getData(), bytes.getSize());

    processor.shoreFolder = folder.getFullPathName();
    processor.shoreMine = false;
    processor.shore.setFolder (folder, false);
    // This index and `hover` point into the old folder's stones, so both are cleared.
    processor.currentStone = -1;
    hover = -1;
}

void SonicMap::mineClicked()
{
    processor.setShoreMine (mineButton.getToggleState());
    hover = -1;
}

juce::PopupMenu SonicMap::deleteMenu (const juce::File& file)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (nameOf (file));
    menu.addItem (deleteItem, "DELETE  -  to the Trash (Finder can put it back)");
    return menu;
}

void SonicMap::showDeleteMenu (const juce::File& file)
{
    const auto at = juce::Desktop::getMousePosition();
    // The file itself is captured, not its index, since the stones can change while the menu is
    // open.
    showMenu (deleteMenu (file), juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }), *this,
              [view = juce::Component::SafePointer<SonicMap> (this), file] (int result)
              {
                  if (view != nullptr)
                      view->deleteChosen (result, file);
              });
}

void SonicMap::deleteChosen (int result, const juce::File& file)
{
    if (result != deleteItem)
        return;

    const auto mine = getCaptureFolder().getParentDirectory();
    if (! liesInFolder (file.getFullPathName(), mine) || ! file.existsAsFile())
        return;

    // The last take goes through the processor, because moving only the file would leave
    // `lastTake` pointing at it.
    if (holdsFile (processor.lastTake, file))
    {
        if (processor.deleteTake())
            repaint();
        return;
    }

    stopAuditionSound();
    const auto name = nameOf (file);
    if (! moveToTrash (file, mine))
    {
        postFromProcessor ("MINE  |  COULDN'T MOVE " + name + " TO THE TRASH");
        return;
    }

    // The side file, when it passes the same checks; if not, it stays.
    moveToTrash (file.getSiblingFile (file.getFileName() + ".asd"), mine);

    // A sound in the root or a slot stays in memory when its file has gone, so this only decides
    // how the message ends.
    bool inUse = holdsFile (processor.root, file);
    for (const auto& slot : processor.morphSlots)
        inUse = inUse || holdsFile (slot, file);

    const auto folder = processor.shore.folder;
    processor.shore.setFolder (folder, true);

    postFromProcessor ("MINE  |  " + name + " IN THE TRASH (FINDER CAN PUT IT BACK)"
                       + (inUse ? "   THE WALL KEEPS PLAYING IT UNTIL YOU CHANGE THE SOUND" : ""));
    repaint();
}
} // namespace vell::brisanca::ui
