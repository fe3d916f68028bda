// Paints the effect scopes, the player views and the wall, in both skins,
// into PNG files for looking at by eye:
//
//   views_gallery FOLDER
//
// writes FOLDER/<skin>-<sheet>.png for the skins "vell" and "space": the
// scopes with signal and silent, every ECHO and SPACE type, the vocoder unrun
// and running, and the player views in their states; and one
// FOLDER/<skin>-wall-<state>.png per state of the wall. The views stand alone
// at the sizes an editor gives them. Needs no display.

#include "bench/GalleryFiles.h"
#include "ViewsRig.h"
#include "WallScenes.h"
#include "engine/BrisancaEngine.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/EnvelopeView.h"
#include "ui/views/RingsView.h"
#include "ui/views/VortexView.h"

#include <functional>
#include <iostream>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using viewsrig::set;

namespace
{
// Captioned views on the canvas colour, in a column of rows.
class Sheet : public juce::Component
{
public:
    // Height 8 is only a start: place() sets it to rowBottom + 8 after each view, so the sheet
    // must hold all its views before write() sizes an image from it.
    explicit Sheet (int width)
    {
        setSize (width, 8);
        setVisible (true);
    }

    // Places `view` at the next free spot (a new row when it does not fit).
    void place (juce::Component& view, const juce::String& caption)
    {
        // A row keeps 16 px free at both edges. On a 776 px sheet two views 364 px wide just fit:
        // the second starts at 16 + 364 + 16 = 396 and ends at 760, which is not past 776 - 16.
        if (x + view.getWidth() > getWidth() - 16)
        {
            x = 16;
            // rowBottom is the lowest edge of the views placed so far plus 12, so the new row
            // clears the tallest view of the row above, not merely the last one.
            y = rowBottom;
        }
        // The 20 px above the view are for its caption, which paint() draws 16 px high from 18 px
        // above the view, leaving 2 px free on either side of the text.
        view.setTopLeftPosition (x, y + 20);
        view.setVisible (true);
        // The sheet does not own the view. The caller's `keep` does, and it has to hold the view
        // at least until the sheet is painted.
        addAndMakeVisible (view);
        // The bounds are copied after the view is positioned; moving a view later would leave its
        // caption behind.
        captions.push_back ({ view.getBounds(), caption });
        x += view.getWidth() + 16;
        rowBottom = std::max (rowBottom, view.getBottom() + 12);
        setSize (getWidth(), rowBottom + 8);
    }

    void paint (juce::Graphics& g) override
    {
        const auto& p = palette();
        g.fillAll (p.background);
        g.setFont (LookAndFeel::font (11.0f));
        for (const auto& [area, caption] : captions)
        {
            // The caption gets no more width than its view and ends in an ellipsis when it is
            // longer, so it cannot run into the neighbour's caption.
            g.setColour (p.dim);
            g.drawText (caption, area.getX(), area.getY() - 18, area.getWidth(), 16, juce::Justification::centredLeft, true);
        }
    }

private:
    // x and y are the corner of the next free spot, caption included; rowBottom is where the next
    // row would begin.
    int x = 16, y = 0, rowBottom = 0;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> captions;
};

// Paints the sheet and its children at twice their size, without a window: a 776 px wide sheet
// gives a 1552 px wide picture. Returns false when the PNG cannot be written.
bool write (juce::Component& sheet, const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, sheet.getWidth() * 2, sheet.getHeight() * 2, true);
    {
        // The context lives in its own block so that it is gone before writePng reads the image; a
        // native image may hold back drawing until its context is destroyed.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        sheet.paintEntireComponent (g, false);
    }
    return writePng (image, file);
}

// Builds a view that needs only the processor, and hands it to `keep`. The returned reference
// stays good as `keep` grows, because the vector moves the pointers and not the views.
template <typename View>
View& make (std::vector<std::unique_ptr<juce::Component>>& keep, VellBrisancaProcessor& p, juce::Rectangle<int> size)
{
    auto view = std::make_unique<View> (p);
    view->setBounds (size);
    view->setVisible (true);
    auto& ref = *view;
    keep.push_back (std::move (view));
    return ref;
}

// The counterpart of make() for the scopes, whose constructor also takes a kind; the kind decides
// the size as well.
FxScope& scope (std::vector<std::unique_ptr<juce::Component>>& keep, VellBrisancaProcessor& p, FxScope::Kind kind)
{
    auto view = std::make_unique<FxScope> (p, kind);
    view->setBounds (kind == FxScope::Kind::vocoder ? viewsrig::vocoderSize : viewsrig::scopeSize);
    view->setVisible (true);
    auto& ref = *view;
    keep.push_back (std::move (view));
    return ref;
}

// `ticks` ticks of a view, as its timer would give them.
void run (juce::Timer& view, int ticks)
{
    // Nothing in this program runs a message loop, so no timer fires by itself and each tick is
    // called here. Calling through juce::Timer works even where a view keeps its override private.
    for (int i = 0; i < ticks; ++i)
        view.timerCallback();
}

// Indexed by the same number that scopesSheet casts to FxScope::Kind, so the order has to follow
// that enum, and the loop's count of 6 has to follow this list.
const char* const kindNames[] { "FX 1", "FX 2", "ECHO", "SPACE", "MASTER", "VOCODER" };

bool scopesSheet (const juce::File& file)
{
    std::vector<std::unique_ptr<juce::Component>> keep;
    VellBrisancaProcessor playing, silent;
    viewsrig::dress (playing);
    viewsrig::dress (silent);
    viewsrig::play (playing, 2.0);
    // Dressed like `playing` and prepared, but never given the two seconds of play, so the pairs
    // below differ by the signal alone.
    silent.prepareToPlay (44100.0, 512);
    Sheet sheet (776);
    for (int k = 0; k < 6; ++k)
    {
        auto& a = scope (keep, playing, (FxScope::Kind) k);
        run (a, 30);
        sheet.place (a, juce::String (kindNames[k]) + ", after 2 s of a chord");
        auto& b = scope (keep, silent, (FxScope::Kind) k);
        run (b, 30);
        sheet.place (b, juce::String (kindNames[k]) + ", silent");
    }
    return write (sheet, file);
}

bool typesSheet (const juce::File& file)
{
    std::vector<std::unique_ptr<juce::Component>> keep;
    std::vector<std::unique_ptr<VellBrisancaProcessor>> processors;
    Sheet sheet (776);
    // Each picture gets a processor of its own, so no echo or reverb tail of one type reaches the
    // next. The settings go in after dress() and before play(), so they win over the dressed
    // values and the whole two seconds sound with them.
    auto playingWith = [&processors] (const std::function<void (VellBrisancaProcessor&)>& settings)
    {
        auto& p = *processors.emplace_back (std::make_unique<VellBrisancaProcessor>());
        viewsrig::dress (p);
        settings (p);
        viewsrig::play (p, 2.0);
        // A plain `return p` would deduce a value and try to copy the processor. The reference
        // wrapper avoids that, and is why the callers add .get().
        return std::ref (p);
    };
    // The names and their count come from the parameter's own choices, so a type added there gets
    // its picture without a change here.
    const auto& echoTypes = specs()[P::echo_type].choices;
    for (int t = 0; t < echoTypes.size(); ++t)
    {
        auto& p = playingWith ([t] (VellBrisancaProcessor& q) { set (q, P::echo_type, (float) t); }).get();
        auto& s = scope (keep, p, FxScope::Kind::echo);
        run (s, 40);
        sheet.place (s, "ECHO " + echoTypes[t]);
    }
    auto& echoOff = playingWith ([] (VellBrisancaProcessor& q) { set (q, P::echo_mix, 0.0f); }).get();
    run (scope (keep, echoOff, FxScope::Kind::echo), 40);
    // keep.back() is the scope made on the line before, so each view has to be placed before the
    // next one is made.
    sheet.place (*keep.back(), "ECHO, MIX 0");
    const auto& spaceTypes = specs()[P::space_type].choices;
    for (int t = 0; t < spaceTypes.size(); ++t)
    {
        auto& p = playingWith ([t] (VellBrisancaProcessor& q) {
                      set (q, P::space_type, (float) t);
                      set (q, P::space_size, 0.6f);
                  }).get();
        auto& s = scope (keep, p, FxScope::Kind::space);
        run (s, 40);
        sheet.place (s, "SPACE " + spaceTypes[t]);
    }
    auto& spaceOff = playingWith ([] (VellBrisancaProcessor& q) { set (q, P::space_mix, 0.0f); }).get();
    run (scope (keep, spaceOff, FxScope::Kind::space), 40);
    sheet.place (*keep.back(), "SPACE, MIX 0");
    auto& empty = playingWith ([] (VellBrisancaProcessor& q) { set (q, P::fx1_type, 0.0f); }).get();
    run (scope (keep, empty, FxScope::Kind::fx1), 30);
    sheet.place (*keep.back(), "FX 1, type 0 (empty)");
    return write (sheet, file);
}

bool vocoderSheet (const juce::File& file)
{
    std::vector<std::unique_ptr<juce::Component>> keep;
    VellBrisancaProcessor unrun, running;
    viewsrig::dress (unrun);
    set (unrun, P::voc_bands, 12.0f);
    viewsrig::dress (running);
    viewsrig::play (running, 2.0);
    Sheet sheet (776);
    run (scope (keep, unrun, FxScope::Kind::vocoder), 10);
    sheet.place (*keep.back(), "VOCODER, not run yet (BANDS 12)");
    run (scope (keep, running, FxScope::Kind::vocoder), 10);
    // The band count in this caption is fixed text; nothing in this function sets BANDS for
    // `running`, so the caption must be kept in step by hand.
    sheet.place (*keep.back(), "VOCODER, running (20 bands)");
    return write (sheet, file);
}

bool playerSheet (const juce::File& file)
{
    std::vector<std::unique_ptr<juce::Component>> keep;
    std::vector<std::unique_ptr<VellBrisancaProcessor>> processors;
    // The processor has already played when it is returned, so what the callers set afterwards
    // changes the view's state and not the sound that was played. The declared return type keeps
    // this a reference.
    auto fresh = [&processors] () -> VellBrisancaProcessor&
    {
        auto& p = *processors.emplace_back (std::make_unique<VellBrisancaProcessor>());
        viewsrig::dress (p);
        viewsrig::play (p, 2.0);
        return p;
    };
    Sheet sheet (776);

    const juce::StringArray names { "Am7", "Fmaj7", "C7/E", "G7sus4", "Dm9", "E7(b9)", "Am(maj7)", "Bbmaj7#11", "E7" };
    for (const int n : { 4, 8, 9 })
    {
        auto& p = fresh();
        juce::StringArray some (names);
        // Keeps the first n names; the count of 99 is cut to what is there. For n = 4 the last one
        // left is G7sus4, and for n = 9 nothing is removed.
        some.removeRange (n, 99);
        viewsrig::clipOf (p, some);
        auto& strip = make<ChordStrip> (keep, p, viewsrig::stripSize);
        run (strip, 3);
        sheet.place (strip, juce::String (n) + " chords, playing");
    }
    auto& stopped = fresh();
    viewsrig::clipOf (stopped, names);
    set (stopped, P::chords_on, 0.0f);
    run (make<ChordStrip> (keep, stopped, viewsrig::stripSize), 3);
    sheet.place (*keep.back(), "9 chords, CHORDS off");
    auto& none = fresh();
    // The processor's clip and the player's pointer to a clip are separate, so both are emptied;
    // no block is played between the two lines.
    none.chordClip.reset();
    none.player.clip.store (nullptr);
    run (make<ChordStrip> (keep, none, viewsrig::stripSize), 3);
    sheet.place (*keep.back(), "no clip");

    auto& ringsOn = fresh();
    auto& rings = make<RingsView> (keep, ringsOn, viewsrig::ringsSize);
    run (rings, 3);
    sheet.place (rings, "EUCLID playing");
    auto& euclidOff = fresh();
    set (euclidOff, P::euclid_on, 0.0f);
    set (euclidOff, P::chords_on, 0.0f);
    run (make<RingsView> (keep, euclidOff, viewsrig::ringsSize), 3);
    sheet.place (*keep.back(), "EUCLID off, CHORDS off");

    auto& vortexOn = fresh();
    run (make<VortexView> (keep, vortexOn, viewsrig::vortexSize), 3);
    sheet.place (*keep.back(), "REMOLINO playing");
    auto& vortexOff = fresh();
    set (vortexOff, P::remolino_on, 0.0f);
    run (make<VortexView> (keep, vortexOff, viewsrig::vortexSize), 30);
    sheet.place (*keep.back(), "REMOLINO off");

    struct Envelope
    {
        float attack, decay, sustain, release;
        const char* caption;
    };
    // The values follow the order attack, decay, sustain, release. They are set after fresh() has
    // played, so the notes already played began with the dressed envelope.
    for (const auto e : { Envelope { 0.0f, 0.005f, 0.5f, 0.01f, "shortest" }, Envelope { 10.0f, 10.0f, 0.5f, 20.0f, "longest" },
                          Envelope { 0.2f, 0.5f, 1.0f, 1.0f, "SUSTAIN 1" }, Envelope { 0.2f, 0.5f, 0.0f, 1.0f, "SUSTAIN 0, voices sounding" } })
    {
        auto& p = fresh();
        set (p, P::attack, e.attack);
        set (p, P::decay, e.decay);
        set (p, P::sustain, e.sustain);
        set (p, P::release, e.release);
        run (make<EnvelopeView> (keep, p, viewsrig::envelopeSize), 3);
        sheet.place (*keep.back(), juce::String ("envelope, ") + e.caption);
    }
    return write (sheet, file);
}

// The wall alone at `scale`, as the editor would paint it.
bool writeWall (ui::Wall& wall, const juce::File& file, float scale = 1.0f)
{
    // The image size is rounded but the transform keeps the exact scale. A wall of 578 x 414 at
    // 1.8 would be 1040.4 x 745.2 and gets 1040 x 745, losing a fraction of a pixel at the right
    // and bottom.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) wall.getWidth() * scale),
                       juce::roundToInt ((float) wall.getHeight() * scale), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        wall.paintEntireComponent (g, false);
    }
    return writePng (image, file);
}

// A chord held over the wall sound for two seconds, the player's figures off
// unless `player`.
std::unique_ptr<vell::bench::WallStage> playingWall (bool player = false)
{
    auto stage = std::make_unique<vell::bench::WallStage> (vell::bench::wallSound());
    auto& p = stage->processor;
    set (p, P::grain_density, 0.6f);
    set (p, P::spray, 0.3f);
    if (player)
        viewsrig::dress (p);
    // The chord has to be held before the run, and the settings made before both. 120 frames are
    // two seconds at 60 a second.
    stage->hold();
    stage->run (120);
    return stage;
}

bool wallShots (const juce::File& folder, const juce::String& prefix)
{
    using vell::bench::WallStage;
    bool ok = true;
    // writeWall stands before `&& ok`, so a failed picture does not stop the later ones from being
    // written, yet ok stays false from then on.
    auto shot = [&] (ui::Wall& wall, const char* state, float scale = 1.0f)
    { ok = writeWall (wall, folder.getChildFile (prefix + "wall-" + state + ".png"), scale) && ok; };

    WallStage empty (nullptr);
    empty.run (60, false);
    shot (*empty.wall, "no-sound");

    WallStage missing (nullptr);
    missing.processor.missingRoot = "/home/musician/Music/Halvicor/VELL BRISANCA/Takes/Harbour Bells.wav";
    missing.run (60, false);
    shot (*missing.wall, "sound-missing");

    auto playing = playingWall();
    shot (*playing->wall, "playing");
    // No run comes between this and the picture before, so both show the same moment of the wall.
    shot (*playing->wall, "playing-1.8x", 1.8f);

    auto zoomed = playingWall();
    // With no modulation on top, the engine's readWindow() turns these two into lo = 0.3 and a
    // width of 0.75 - 0.3 = 0.45.
    set (zoomed->processor, P::start, 0.3f);
    set (zoomed->processor, P::end, 0.75f);
    set (zoomed->processor, P::chop_mode, 1.0f);
    set (zoomed->processor, P::chop_slices, 2.0f);
    zoomed->run (30);
    shot (*zoomed->wall, "window-slices");
    // No click callback fires for this change; the 60 frames that follow lie between the toggle
    // and the picture.
    zoomed->wall->zoomButton.setToggleState (true, juce::dontSendNotification);
    zoomed->run (60);
    shot (*zoomed->wall, "zoom-slices");

    auto frozen = playingWall();
    set (frozen->processor, P::freeze, 1.0f);
    frozen->run (30);
    shot (*frozen->wall, "freeze");

    auto listening = playingWall();
    // These states are stored straight into the engine and painted with no run in between, as a
    // processed block could write its own values over them.
    listening->processor.engine.inputTakeState.store (InputTakeState::armed);
    listening->processor.engine.inputLevel.store (0.45f);
    listening->wall->clock = 0.3f; // the outline's pulse near its brightest
    shot (*listening->wall, "listening");
    // Builds on the armed state above: the input level of 0.45 is still in place.
    listening->processor.engine.inputTakeState.store (InputTakeState::recording);
    listening->processor.engine.inputTakeProgress.store (0.42f);
    shot (*listening->wall, "laying-down");

    auto dropping = playingWall();
    dropping->wall->itemDragEnter ({ juce::var ("take"), nullptr, { 200, 200 } });
    shot (*dropping->wall, "take-over");

    auto hinted = playingWall();
    // Read after the run, so the point lies at the height where the head stands now, on the wall's
    // centre line.
    const auto head = hinted->processor.engine.headPosition.load();
    const auto g = hinted->wall->geometry();
    const juce::Point<float> crack (ui::centreX (g), ui::wallY (g, head));
    hinted->wall->touch.hover (crack);
    shot (*hinted->wall, "hint");
    hinted->wall->touch.hover ({ 40.0f, 360.0f });
    shot (*hinted->wall, "hint-water");

    auto worded = playingWall();
    // Reuses the point worked out on `hinted`, so the two walls must have the same geometry.
    const auto downAt = crack;
    // A hand-made left-button event. The press position stays at downAt whatever `at` is, so the
    // drag below reads as 40 px straight down from the press.
    auto event = [&] (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, worded->wall.get(), worded->wall.get(), now, downAt, now, 1, true);
    };
    worded->wall->mouseDown (event (downAt));
    worded->wall->mouseDrag (event (downAt.translated (0.0f, 40.0f)));
    // Taken between the drag and the release, while the press is still held; the mouseUp after it
    // ends the gesture.
    shot (*worded->wall, "word");
    worded->wall->mouseUp (event (downAt.translated (0.0f, 40.0f)));

    auto player = playingWall (true);
    shot (*player->wall, "rings-vortex");

    auto struck = playingWall();
    struck->wall->weather.strike = 1.4f; // this paint is the one a sudden rise darkens
    shot (*struck->wall, "strike");
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "views_gallery");
    // An empty File means there is no folder to write to, and gives exit code 2; 1 is kept for
    // pictures that could not be written.
    if (folder == juce::File())
        return 2;
    // JUCE's message manager has to exist before the first component or timer is made and outlast
    // the last, so this stands ahead of every sheet.
    juce::ScopedJuceInitialiser_GUI gui;

    bool ok = true;
    for (const auto skin : { Skin::vell, Skin::space })
    {
        // The skin is shared by everything that draws, so it is switched before any sheet of the
        // round is built or painted.
        currentSkin() = skin;
        const juce::String prefix = skin == Skin::vell ? "vell-" : "space-";
        ok = scopesSheet (folder.getChildFile (prefix + "scopes.png")) && ok;
        ok = typesSheet (folder.getChildFile (prefix + "echo-space-types.png")) && ok;
        ok = vocoderSheet (folder.getChildFile (prefix + "vocoder.png")) && ok;
        ok = playerSheet (folder.getChildFile (prefix + "player-views.png")) && ok;
        ok = wallShots (folder, prefix) && ok;
    }
    std::cout << (ok ? "wrote " : "failed to write ") << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
