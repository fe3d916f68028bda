// The AMALGAMA view's mouse gestures, its file chooser and its drops.

#include "amalgama/MorphView.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/ChooserStarts.h"
#include "ui/kit/ShowDialog.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
// In pixels. mouseMove and mouseDown share it, so the resize cursor appears at the distance where
// a press takes hold of an edge.
constexpr float edgeReach = 6.0f;
// Shares of the whole sound, not seconds. Dragging holds the edges edgeGap apart; the smaller
// minimumRegion is the least that gets stored after limiting to 0..1.
constexpr float minimumRegion = 0.01f;
constexpr float edgeGap = 0.02f;
constexpr int dragOutDistance = 3;

juce::String percent (float fraction)
{
    return juce::String (juce::roundToInt (fraction * 100.0f)) + "%";
}

juce::String couldNotRead (const juce::File& file)
{
    return "COULDN'T READ " + inCapitals (file.getFileName());
}
} // namespace

void MorphView::mouseMove (const juce::MouseEvent& e)
{
    hoverDrag = dragZone.contains (e.getPosition()) && processor.hybrid != nullptr;

    bool nearEdge = false;
    const int s = slotAt (e.getPosition());
    // slotAt gives -1 between the rows, and that must be ruled out before it is used as an index.
    if (s >= 0 && slotSound (s) != nullptr)
    {
        const MorphLane lane { laneRects[(size_t) s] };
        const auto [start, end] = processor.morphRegions[(size_t) s];
        nearEdge = lane.widenedContains (e.position)
                   && (std::abs (e.position.x - lane.edge (start)) < edgeReach
                       || std::abs (e.position.x - lane.edge (end)) < edgeReach);
    }

    // A region edge wins over the drag zone when both apply.
    setMouseCursor (nearEdge    ? juce::MouseCursor::LeftRightResizeCursor
                    : hoverDrag ? juce::MouseCursor::DraggingHandCursor
                                : juce::MouseCursor::NormalCursor);
}

void MorphView::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so a press that hits nothing leaves mouseDrag and mouseUp with nothing to do.
    // The areas are then tried in order: circle, drag zone, hybrid strip, slot lanes. The first
    // hit decides the gesture until release. Without a hybrid, the drag zone and the strip are
    // passed over.
    gesture = Gesture::none;
    dragStarted = false;
    pressPosition = e.position;
    const auto pos = e.getPosition();
    const auto& hybrid = processor.hybrid;

    if (circle().reaches (e.position))
    {
        gesture = Gesture::point;
        // The point jumps to the mouse on the press itself. The false marks a move still under
        // way; releasePoint sends the final one with true.
        processor.setMorphPoint (circle().toPlane (e.position), false);
        return;
    }
    if (dragZone.contains (pos) && hybrid != nullptr)
    {
        gesture = Gesture::dragOut;
        return;
    }
    if (hybridStrip.contains (pos) && hybrid != nullptr)
    {
        gesture = Gesture::scrubHybrid;
        scrubX = e.position.x;
        // The strip contains the press, so this share is within 0..1 already. mouseDrag has to
        // limit it, since the mouse can leave the strip while held.
        processor.scrub (hybrid, (e.position.x - (float) hybridStrip.getX()) / (float) hybridStrip.getWidth());
        return;
    }

    const int s = slotAt (pos);
    if (s < 0 || ! MorphLane { laneRects[(size_t) s] }.widenedContains (e.position))
        return;

    const auto sound = slotSound (s);
    // A press on an empty lane opens the chooser and starts no gesture. Slot A counts as filled
    // while it falls back to the root.
    if (sound == nullptr)
    {
        loadInto (s);
        return;
    }

    dragSlot = s;
    const MorphLane lane { laneRects[(size_t) s] };
    const auto [start, end] = processor.morphRegions[(size_t) s];
    // The start edge is tested first, so it is the one taken when a narrow region puts both edges
    // within reach.
    if (std::abs (e.position.x - lane.edge (start)) < edgeReach)
        gesture = Gesture::regionStart;
    else if (std::abs (e.position.x - lane.edge (end)) < edgeReach)
        gesture = Gesture::regionEnd;
    else
    {
        gesture = Gesture::scrubSlot;
        scrubX = e.position.x;
        processor.scrub (sound, lane.position (e.position.x));
    }
}

void MorphView::mouseDrag (const juce::MouseEvent& e)
{
    switch (gesture)
    {
        case Gesture::point:
            processor.setMorphPoint (circle().toPlane (e.position), false);
            break;
        case Gesture::regionStart:
        case Gesture::regionEnd:
            dragRegion (e.position.x);
            break;
        case Gesture::scrubSlot:
            scrubX = e.position.x;
            processor.scrub (slotSound (dragSlot), MorphLane { laneRects[(size_t) std::clamp (dragSlot, 0, 7)] }.position (e.position.x));
            break;
        case Gesture::scrubHybrid:
            scrubX = e.position.x;
            processor.scrub (processor.hybrid, std::clamp ((e.position.x - (float) hybridStrip.getX()) / (float) hybridStrip.getWidth(), 0.0f, 1.0f));
            break;
        case Gesture::dragOut:
            dragHybridOut (e);
            break;
        default:
            break;
    }
}

void MorphView::dragRegion (float x)
{
    const int s = std::clamp (dragSlot, 0, morphSlotCount - 1);
    const float t = MorphLane { laneRects[(size_t) s] }.position (x);
    // These are copies: the processor's region changes only if the result passes the length test
    // below.
    auto [start, end] = processor.morphRegions[(size_t) s];

    // The moving edge stops edgeGap short of the fixed one, so the two can't cross. With a region
    // of 0.2..0.5, dragging the start to 0.7 gives min (0.48, 0.7) = 0.48.
    if (gesture == Gesture::regionStart)
        start = std::min (end - edgeGap, t);
    else
        end = std::max (start + edgeGap, t);
    start = std::clamp (start, 0.0f, 1.0f);
    end = std::clamp (end, 0.0f, 1.0f);

    // Limiting to 0..1 can eat into the gap: with the end at 0.015 the start would be -0.005,
    // becomes 0 and leaves 0.015, which is still stored.
    if (end - start >= minimumRegion)
    {
        processor.morphRegions[(size_t) s] = { start, end };
        ++processor.morphVersion;
        if (othersPresent())
            processor.renderMorph (false);
    }
    processor.scrub (slotSound (s), t); // the edge is heard where it is
}

void MorphView::dragHybridOut (const juce::MouseEvent& e)
{
    // A small tremble during a click mustn't start a drag. The distance is rounded first: 3.4
    // pixels count as 3 and wait, 3.6 count as 4 and start.
    if (dragStarted || juce::roundToInt (e.position.getDistanceFrom (pressPosition)) <= dragOutDistance)
        return;

    // Set before the file is asked for, so a failed write isn't tried again on each further mouse
    // move. The next press clears it.
    dragStarted = true;
    // This may write the file on the spot if the hybrid has none on disk yet. An empty File fails
    // the check below as well.
    const auto file = processor.getHybridFile();
    if (! file.existsAsFile())
    {
        post ("DRAG  |  THE SOUND COULDN'T BE WRITTEN (Music / Halvicor / VELL BRISANCA / Amalgamas)");
        return;
    }
    post ("DRAG  |  " + inCapitals (file.getFileName()));
    startFileDrag (file);
}

void MorphView::startFileDrag (const juce::File& file)
{
    // The false forbids moving: the receiver may copy the file, but the hybrid's own stays in
    // place for the next drag.
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this);
}

void MorphView::mouseUp (const juce::MouseEvent&)
{
    switch (gesture)
    {
        case Gesture::regionStart:
        case Gesture::regionEnd:
            releaseRegion();
            break;
        case Gesture::scrubSlot:
        case Gesture::scrubHybrid:
            // Ends the audible scrub. releaseRegion clears the same flag, because dragging an edge
            // scrubs too.
            processor.engine.scrubActive.store (false);
            break;
        case Gesture::point:
            releasePoint();
            break;
        default:
            break;
    }
    gesture = Gesture::none;
}

void MorphView::releaseRegion()
{
    const int s = dragSlot;
    // The index is limited for this read, while the write below happens only for a real slot.
    const auto [start, end] = processor.morphRegions[(size_t) std::clamp (s, 0, morphSlotCount - 1)];

    if (s >= 0 && s < morphSlotCount)
    {
        const float lo = std::clamp (start, 0.0f, 1.0f);
        const float hi = std::clamp (end, 0.0f, 1.0f);
        if (hi - lo >= minimumRegion)
        {
            processor.morphRegions[(size_t) s] = { lo, hi };
            ++processor.morphVersion;
            // The drag asked for its renders with false; this last one, with true, stands for the
            // finished edit.
            if (othersPresent())
                processor.renderMorph (true);
        }
    }
    processor.engine.scrubActive.store (false);
    post (letterOf (s) + "  |  REGION " + percent (start) + " .. " + percent (end));
}

void MorphView::releasePoint()
{
    // Same point, but with true: setMorphPoint would otherwise return early because nothing has
    // moved, and the final render would not be asked for.
    processor.setMorphPoint (processor.morphPoint, true);

    const auto w = getMorphWeights (processor.getMorphSettings());
    juce::StringArray entries;
    for (int i = 0; i < morphSlotCount; ++i)
        if (w[(size_t) i] > 0.05f)
            entries.add (letterOf (i) + " " + percent (w[(size_t) i]));

    // A point move is not an undo step, so the line promises none.
    post ("AMALGAMA  |  " + entries.joinIntoString ("  ") + "   LAYING DOWN THE HYBRID");
}

void MorphView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (circle().reaches (e.position))
    {
        // JUCE calls this after the second press and release, which have already put the point
        // under the mouse, so the rest point has the last word. If A's region is whole and A's
        // weight there exceeds 0.999, setMorphPoint drops the hybrid instead of rendering.
        processor.setMorphPoint (morphRestPoint, true);
        post ("AMALGAMA  |  BACK ON A");
        return;
    }

    // The whole slot row answers here, not just its lane as in mouseDown.
    const int s = slotAt (e.getPosition());
    if (s < 0 || slotSound (s) == nullptr)
        return;

    processor.morphRegions[(size_t) s] = { 0.0f, 1.0f };
    ++processor.morphVersion;
    if (othersPresent())
        processor.renderMorph (true);
    post (letterOf (s) + "  |  THE WHOLE SOUND");
}

//==============================================================================
void MorphView::loadInto (int slot)
{
    // Kept in a member because the dialog needs its chooser until it has answered; opening another
    // replaces it.
    chooser = std::make_unique<juce::FileChooser> ("Sound " + letterOf (slot), morphSlotChooserStart(), chooserPatterns);
    launchChooser (*chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, *this,
                   [view = juce::Component::SafePointer<MorphView> (this), slot] (const juce::FileChooser& c)
                   {
                       if (view != nullptr)
                           view->chooserReturned (slot, c.getResult());
                   });
}

void MorphView::chooserReturned (int slot, const juce::File& file)
{
    if (file == juce::File())
        return;

    // Slot 0 takes another way inside loadMorphSlot: it loads a new root instead of filling a
    // morph slot.
    if (processor.loadMorphSlot (slot, file))
        post (letterOf (slot) + "  |  " + inCapitals (file.getFileNameWithoutExtension()));
    else
        post (couldNotRead (file));
}

void MorphView::dropFiles (const juce::StringArray& paths, int slot)
{
    for (const auto& path : paths)
    {
        // juce::File expects an absolute path, so others are skipped before one is built. Skipped
        // entries use up no slot.
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (! file.hasFileExtension (dropExtensions))
            continue;

        // The search runs once, for the first accepted file; if B..H are all full, H is replaced.
        // Later files go to the slots that follow, filled or not: with D the first empty one,
        // three files land in D, E and F.
        if (slot < 0)
        {
            slot = morphSlotCount - 1;
            for (int i = 1; i < morphSlotCount; ++i)
                if (processor.morphSlots[(size_t) i] == nullptr)
                {
                    slot = i;
                    break;
                }
        }

        if (processor.loadMorphSlot (slot, file))
            post (letterOf (slot) + "  |  " + inCapitals (file.getFileNameWithoutExtension())
                  + (slot > 0 ? "   (MOVE THE POINT TOWARD IT)" : ""));
        else
            post (couldNotRead (file));

        // H is the end of the row: of three files dropped on G, the third is ignored. A file that
        // couldn't be read still uses up its slot.
        if (slot >= morphSlotCount - 1)
            break;
        ++slot;
    }
    repaint();
}

bool MorphView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One acceptable file is enough to take the whole drop; dropFiles sorts out the rest with the
    // same two tests.
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path)
                        { return juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension (dropExtensions); });
}

void MorphView::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void MorphView::fileDragMove (const juce::StringArray&, int x, int y)
{
    dragMovedTo ({ x, y });
}

void MorphView::dragMovedTo (juce::Point<int> position)
{
    // Becomes -1 off the rows, where a drop goes to the first empty slot.
    dropSlot = slotAt (position);
    repaint();
}

void MorphView::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    dropSlot = -1;
    repaint();
}

void MorphView::filesDropped (const juce::StringArray& files, int x, int y)
{
    // A drop ends the hover as well, so the marks are cleared here as in fileDragExit, before any
    // loading starts.
    dragOver = false;
    dropSlot = -1;
    dropFiles (files, slotAt ({ x, y }));
}

bool MorphView::isInterestedInDragSource (const SourceDetails& details)
{
    // The description is the whole agreement with the drag's source. Whether a take exists is
    // looked at only on the drop.
    return details.description.toString() == "take";
}

void MorphView::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void MorphView::itemDragMove (const SourceDetails& details)
{
    dragMovedTo (details.localPosition);
}

void MorphView::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    dropSlot = -1;
    repaint();
}

void MorphView::itemDropped (const SourceDetails& details)
{
    dragOver = false;
    dropSlot = -1;
    dropTake (details.localPosition);
    repaint();
}

void MorphView::dropTake (juce::Point<int> position)
{
    const auto& take = processor.lastTake;
    // The take may never have been made, have no path, or have lost its file since; the drop then
    // does nothing.
    if (take == nullptr || take->file.getFullPathName().isEmpty() || ! take->file.existsAsFile())
        return;
    // From here a take follows the same rules as a file from outside, including the extension test
    // and the choice of slot.
    dropFiles ({ take->file.getFullPathName() }, slotAt (position));
}
} // namespace vell::brisanca::ui
