#pragma once

// The SHORE view: the stones of the shore's folder laid out as a map, dark to
// bright from left to right and punchy at the top. A press auditions the stone
// under the mouse and shows it in the wall at once; the release keeps it as one
// undo step and Escape goes back to the sound before. While a SHORE take
// records, a drag walks the map (HUELLA); a shift-drag gathers stones into the
// empty AMALGAMA slots; with CURRENT on, a press places the CURRENT cursor. The
// type chips filter the map; FOLDER chooses the folder, MINE shows the user's
// own files, and in MINE a right-click on a stone deletes its file.
//
// Hit tests and paint work on the view's own copy of the stones, which the
// timer refreshes while the shore listens or when its stone count changes.

#include "processor/VellBrisancaProcessor.h"
#include "shore/Shore.h"
#include "shore/SonicMapDrawing.h"
#include "shore/ViewClock.h"
#include "ui/views/ScreenWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vell::brisanca::ui
{
class SonicMap : public juce::Component, public juce::Timer
{
public:
    using HuellaMark = VellBrisancaProcessor::HuellaMark;

    // One snowflake of the background.
    struct Flake
    {
        float x = 0.0f;     // 0..1 from the left edge to the right edge
        float y = 0.0f;     // down the view, -0.02..1.02
        float speed = 0.0f; // view heights per second
        float size = 0.0f;  // diameter in px
        float alpha = 0.0f; // opacity
        float phase = 0.0f; // sway phase
    };

    static constexpr int flakeCount = 90;
    static constexpr int trailLength = 90;   // about three seconds of ticks
    static constexpr double auditionGapMs = 90.0;
    static constexpr double traceGapMs = 45.0;
    static constexpr int deleteItem = 1;     // the DELETE menu's one item

    explicit SonicMap (VellBrisancaProcessor&);
    ~SonicMap() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    // The stone of the copy hit at `p` (view coordinates), or -1.
    int stoneAt (juce::Point<float> p) const;

    // Plays stone `stone` of the copy and, outside HUELLA, shows it in the wall.
    void audition (int stone);
    // Lays down the auditioned sound as one undo step from the sound before.
    void keep();
    // Stops the audition sound and gives the wall back the sound before.
    void back();
    // One point of a HUELLA drag: moves the cursor and plays a new stone there.
    void traceAt (juce::Point<float> p);
    // One point of a GATHER drag: collects the stone there.
    void gatherAt (juce::Point<float> p);
    // FOLDER: opens the folder chooser.
    void chooseFolder();
    // What the folder chooser returned (a File that is not a folder: cancelled).
    void folderChosen (const juce::File& folder);
    // MINE was clicked; its toggle state has already changed.
    void mineClicked();
    // The DELETE menu of a stone's file: its name as the header, one item.
    static juce::PopupMenu deleteMenu (const juce::File& file);
    // What the DELETE menu opened on `file` returned (0: dismissed).
    void deleteChosen (int result, const juce::File& file);

    // Draws the type chips and refills `typeChips`.
    void drawTypes (juce::Graphics&);

    // The marks of the HUELLA path shown now: those being stamped while a SHORE
    // take records, else the last take's when it came from the shore, else none.
    const std::vector<HuellaMark>& huellaMarks() const;

    std::function<void (const juce::String&)> onStatus;
    VellBrisancaProcessor& processor;
    juce::Array<Shore::Stone> stones; // the view's copy of the shore's stones
    bool menuClick = false;           // the press opened (or would open) the DELETE menu
    int stoneCount = -1;              // size of the copy; -1 until the first tick
    int hover = -1;
    int auditionStone = -1;
    RootSamplePtr soundBefore; // the WALL sound at the first audition
    bool auditioning = false;  // an audition is open: `soundBefore` holds
    bool placingCurrent = false;
    double lastAuditionMs = 0.0;
    int pendingStone = -1; // the stone a drag reached, auditioned by the timer
    bool gathering = false;
    juce::Array<int> gathered;  // stones of the running GATHER, in order
    juce::Array<int> freeSlots; // AMALGAMA slots B..H (1..7) empty when it began
    juce::Point<float> lastGather;
    std::vector<juce::Point<float>> trail; // modulated SHORE X / Y (map units), oldest first
    float clock = 0.0f;                    // seconds of animation
    juce::Array<Flake> flakes;
    juce::TextButton folderButton { "FOLDER" };
    juce::TextButton mineButton { "MINE" };
    juce::TextButton currentButton { "CURRENT" };
    bool tracing = false;
    juce::Point<float> lastTrace;
    juce::Array<std::pair<juce::Rectangle<float>, int>> typeChips; // drawn chips and their type (-1 = ALL)
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    std::unique_ptr<juce::FileChooser> chooser;

    // For each of `huellaMarks()`, its stone in the copy, found by the mark's
    // path ignoring case (indices change whenever the shore listens again);
    // -1 for a mark whose file is not on the map. The timer keeps it in step.
    juce::Array<int> huellaStones;

    // The view's millisecond clock; tests put their own in its place.
    MillisecondClock msClock = highResolutionMs;

protected:
    // Shows the DELETE menu for `file` at the mouse; its result goes to `deleteChosen`.
    virtual void showDeleteMenu (const juce::File& file);

private:
    void post (const juce::String& text) const;
    void postFromProcessor (const juce::String& text) const;
    bool currentOn() const;
    // The sound of stone `stone`: the shore's cached one, else read from its file.
    RootSamplePtr soundOf (int stone) const;
    void stopAuditionSound();
    void setCursor (juce::Point<float> p);
    void beginCursorGestures();
    void endCursorGestures();
    void gatherStart (juce::Point<float> p);
    void gatherEnd();
    void typeChipClicked (int type);
    void refreshHuellaStones();

    // What `huellaStones` was built from.
    const std::vector<HuellaMark>* huellaList = nullptr;
    int huellaCopy = -1;
    int huellaVersion = -1;
    int copies = 0; // raised whenever the timer refreshes the copy
    ScreenWatch screen { *this }; // whether the view is on screen, without asking on every tick

    // What paint keeps from frame to frame.
    ShoreMapPaintCache paintCache;
};
} // namespace vell::brisanca::ui
