#pragma once

// The AMALGAMA view: the eight slots A..H with their sounds, regions and
// weights; the circle with the slot anchors and the point that mixes them; the
// MODE, OVER TIME and ALIGN rows; the hybrid strip with a predicted picture of
// the hybrid; the drag-out zone and the USE and LISTEN buttons.
//
// It keeps no morph state of its own: every setting lives in the processor's
// morph members, read and changed on the message thread. What it holds are
// display caches (the eased point, the pictures, the level tracks and the
// grain sparks), which the timer builds and paint only reads.

#include "amalgama/MorphPrediction.h"
#include "amalgama/MorphViewLayout.h"
#include "engine/EngineTypes.h"
#include "engine/RootSample.h"
#include "ui/views/CachedLayer.h"
#include "ui/views/DiscLayer.h"
#include "ui/views/StretchedPicture.h"
#include "ui/views/ViewSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class MorphView : public juce::Component,
                  public juce::FileDragAndDropTarget,
                  public juce::DragAndDropTarget,
                  public juce::Timer
{
public:
    struct Spark
    {
        float position = 0.0f; // 0..1 in the sound
        float pitch = 0.0f;    // semitones
        float gain = 0.0f;
        float age = 0.0f;      // seconds since the grain
    };

    struct Gesture
    {
        enum Id : int
        {
            none = 0,
            point = 1,
            regionStart = 2,
            regionEnd = 3,
            scrubSlot = 4,
            scrubHybrid = 5,
            dragOut = 6,
        };
    };

    static constexpr int maxSparks = 400;
    static constexpr int grainPop = 512;
    static constexpr float sparkLife = 0.9f;
    // What the slot chooser offers, and what drops accept.
    static constexpr const char* chooserPatterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg";
    static constexpr const char* dropExtensions = "wav;aif;aiff;flac;ogg;mp3;m4a;caf";

    explicit MorphView (VellBrisancaProcessor& processor);
    ~MorphView() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void timerCallback() override;

    // The colour of slot A..H (index limited to 0..7); the SHORE map uses it too.
    static juce::Colour slotColour (int slot);
    // The letter of slot A..H (index limited to 0..7).
    static const juce::String& letterOf (int slot);
    // The first slot row holding `p`, or -1.
    int slotAt (juce::Point<int> p) const;

    // Loads dropped files into the slots from `slot` on (-1: the first empty of B..H).
    void dropFiles (const juce::StringArray& paths, int slot);
    // Opens the file chooser for slot `slot`.
    void loadInto (int slot);
    // What the chooser of `slot` returned (an empty File when cancelled).
    void chooserReturned (int slot, const juce::File& file);

    // Ages the sparks by one tick, dropping the old ones, then adds a spark per
    // grain event while fewer than `maxSparks` exist.
    static void collectSparks (juce::Array<Spark>& sparks, const GrainEvent* events, int count);

    std::function<void (const juce::String&)> onStatus;

protected:
    // Hands the hybrid's file to the system's drag and drop.
    virtual void startFileDrag (const juce::File& file);

    VellBrisancaProcessor& processor;
    std::array<juce::TextButton, 4> modeButtons;
    std::array<juce::TextButton, 5> curveButtons;
    std::array<juce::TextButton, 3> alignButtons;
    std::array<juce::TextButton, 8> takeOutButtons;
    juce::TextButton useButton { "USE" };
    juce::TextButton listenButton { "LISTEN" };
    std::unique_ptr<juce::FileChooser> chooser;

    std::array<juce::Rectangle<int>, 8> slotRects;
    std::array<juce::Rectangle<int>, 8> laneRects;
    juce::Rectangle<int> circleBox;
    juce::Rectangle<int> hybridStrip;
    juce::Rectangle<int> dragZone;

    std::array<juce::Image, 8> laneImages;
    std::array<RootSamplePtr, 8> imageSounds;
    juce::Image previewImage;
    juce::Point<float> shownPoint { 0.0f, -0.82f };
    int seenKey = -1;

    int gesture = Gesture::none;
    int dragSlot = -1;
    bool dragOver = false;
    bool dragStarted = false;
    bool hoverDrag = false;
    int dropSlot = -1;

    float animTime = 0.0f;
    juce::Array<Spark> sparks;
    std::array<GrainEvent, grainPop> grainBuffer {};
    float shownLevel = 0.0f;
    std::array<MorphTrack, 8> levelTracks {};
    MorphTrack othersTrack {};

private:
    struct PaintFrame;

    void post (const juce::String& text) const;
    RootSamplePtr slotSound (int slot) const;
    // The processor's settings with the rows held inside their tables and the
    // shown point in place of the processor's.
    MorphSettings shownSettings() const;
    bool othersPresent() const;
    MorphCircle circle() const { return MorphCircle (circleBox); }

    void pickMode (int mode);
    void pickCurve (int curve);
    void pickAlign (int align);
    void rowPicked (const juce::String& line);
    void takeOut (int slot);
    void use();
    void listen();

    void dragRegion (float x);
    void releaseRegion();
    void releasePoint();
    void dragHybridOut (const juce::MouseEvent&);
    void dragMovedTo (juce::Point<int> position);
    void dropTake (juce::Point<int> position);

    void rebuildLanePictures();
    void rebuildPreview();

    // The layers of paint, in drawing order.
    void paintRows (juce::Graphics&, const PaintFrame&);
    void paintCircle (juce::Graphics&, const PaintFrame&);
    void paintExplanations (juce::Graphics&, const PaintFrame&);
    void paintStrip (juce::Graphics&, const PaintFrame&);
    void paintStripBody (juce::Graphics&, const PaintFrame&);
    void paintSparks (juce::Graphics&, const PaintFrame&);
    void paintDragZone (juce::Graphics&, const PaintFrame&);

    juce::Point<float> pressPosition;
    float scrubX = 0.0f; // the mouse x of the running scrub, for the marker

    // What paint keeps from frame to frame.
    juce::Path linePath, areaPath;
    std::array<StretchedPicture, 8> lanePictures;
    CachedLayer stripBody;
    juce::Image stripMadeFrom; // the prediction the strip's body shows
    DiscLayer glows; // the slots' glows in the circle
    juce::ColourGradient pointGlow { {}, 0.0f, 0.0f, {}, 1.0f, 0.0f, true };
    DiscLayer dots;  // the spokes' dots and the anchors
    DiscLayer sparkDiscs;
    std::array<CachedText<std::pair<const RootSample*, int>>, 8> laneLabels; // sound, length in tenths of a second
    std::array<CachedText<int>, 8> weightTexts;                             // percent
    CachedText<std::tuple<const RootSample*, bool, bool>> hybridLine;       // hybrid, in the wall, others present
    CachedText<int> renderLine;                                             // percent
};
} // namespace vell::brisanca::ui
