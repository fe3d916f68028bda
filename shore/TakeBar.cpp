/*
 * Runs the take strip as a view polled by a timer. Clicks only call the processor or set its
 * takeSource; about 30 times a second timerCallback reads the processor and the engine's atomics
 * back and brings button states, texts and pictures into line. While a take runs the picture is
 * the rolling list of levels; otherwise it is the overview, rebuilt when takeVersion differs from
 * shownVersion. DEL needs two presses, with delArmedMs holding the time of the first. Dragging
 * needs dragArmed, which both mouseDown and paint set.
 */
#include "shore/TakeBar.h"

#include "engine/BrisancaEngine.h"
#include "shore/TakeBarLayout.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>

namespace vell::brisanca::ui
{
namespace
{
using Source = VellBrisancaProcessor::TakeSource;

juce::Colour sourceColour (int source)
{
    const auto& f = fjord();
    return source == Source::out ? f.violet : source == Source::shore ? f.frost : f.amber;
}

juce::String sourceWord (int source)
{
    return source == Source::out ? "OUT" : source == Source::shore ? "SHORE" : "INPUT";
}

const char* const delTip = "DELETE: the take to the Trash (press twice: SURE?; Finder can put it back)";
const char* const delUnsavedTip = "DELETE: the take was not saved, so it is gone for good (press twice: SURE?; nothing can put it back)";
} // namespace

TakeBar::TakeBar (VellBrisancaProcessor& p) : processor (p)
{
    takeButton.getProperties().set ("style", "acid");
    takeButton.getProperties().set ("midiTarget", 100000 + (int) VellBrisancaProcessor::MidiAction::take);
    takeButton.setTooltip ("TAKE: record from where the switch says; TAKE again ends it. Saved in Takes, and it lies on the SHORE's MINE");
    takeButton.onClick = [this] { takeClicked(); };

    useButton.getProperties().set ("midiTarget", 100000 + (int) VellBrisancaProcessor::MidiAction::useTake);
    useButton.setTooltip ("Lay the take into the wall (undo takes it back)");
    useButton.onClick = [this] { processor.useTake(); };

    replayButton.setTooltip ("Retrace a SHORE take: the same stones at the same moments (with TAKE on, a new take)");
    replayButton.onClick = [this] { processor.toggleReplay(); };

    delButton.setTooltip (delTip);
    delButton.onClick = [this] { delClicked(); };

    for (auto* button : { (juce::Button*) &takeButton, (juce::Button*) &useButton, (juce::Button*) &replayButton,
                          (juce::Button*) &delButton })
        addAndMakeVisible (button);

    const std::pair<juce::TextButton*, const char*> switches[] {
        { &inputButton, "INPUT: your mic / sidechain (starts when sound arrives, stops at TAKE LENGTH on the VOC page or TAKE again)" },
        { &shoreButton, "SHORE: every stone your hand crosses on the SHORE, one after another (only while the mouse is down)" },
        { &outButton, "OUT: what comes out (the grains, the effects, the vocoder speaking)" },
    };
    // The index is also the takeSource value a click stores, so the table above must keep the same
    // order as the switches array in timerCallback.
    for (int source = 0; source < 3; ++source)
    {
        auto& button = *switches[source].first;
        button.getProperties().set ("style", "pill");
        button.setRadioGroupId (77);
        button.setClickingTogglesState (true);
        button.setTooltip (switches[source].second);
        button.onClick = [this, source]
        {
            // The timer disables these switches during a take, but only at its next tick; this
            // check keeps a click in between from changing the source under a running take.
            if (! processor.takeRuns())
                processor.takeSource = source;
        };
        addAndMakeVisible (button);
    }

    setTooltip ("DRAG the take: onto the WALL (it plays there), over the AMALGAMA tab and onto a slot, or out to the DAW / desktop");
    startTimer (33);
}

TakeBar::~TakeBar() = default;

// An INPUT or SHORE take under way is only ended here. Every other press goes on below, where it
// may have started a SHORE take that onShoreTake must hear about.
void TakeBar::takeClicked()
{
    auto& e = processor.engine;
    const int input = e.inputTakeState.load();
    if (processor.takeRuns()
        && (input == InputTakeState::armed || input == InputTakeState::recording
            || e.shoreTakeState.load() == CaptureState::recording))
    {
        processor.toggleTake();
        return;
    }

    // Read before toggleTake, so that it tells what the press found: a press that ends an OUT take
    // must not be announced as a new SHORE take, even if takeSource says SHORE.
    const bool outRecording = e.outTakeState.load() == CaptureState::recording;
    processor.toggleTake();
    if (! outRecording && processor.takeSource == Source::shore && onShoreTake)
        onShoreTake();
}

// The first press arms, a second one within delArmedForMs deletes. Armed at 10000 ms, a press at
// 12500 deletes, while one at 13500 is too late and arms afresh.
void TakeBar::delClicked()
{
    const double now = clock();
    if (delConfirms (now, delArmedMs))
    {
        delArmedMs = 0.0;
        showText (delButton, "DEL");
        processor.deleteTake();
        return;
    }

    delArmedMs = now;
    showText (delButton, "SURE?");
    processor.armDeleteTake();
}

// The timer calls this on every tick, so an unchanged text must cost no repaint.
void TakeBar::showText (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}

// While a SHORE take records, its marks are in recordingMarks and takeMarks still belongs to the
// last take. The result refers to the processor's own vector: use it at once and don't keep it,
// since the vector may change.
const std::vector<VellBrisancaProcessor::HuellaMark>& TakeBar::marksInEffect() const
{
    return processor.engine.shoreTakeState.load() == CaptureState::recording ? processor.recordingMarks
                                                                             : processor.takeMarks;
}

// Each press may drag the last take out once (the picture arms it too).
void TakeBar::mouseDown (const juce::MouseEvent&)
{
    // The file must exist because a drag out of the window hands over its path, not the samples.
    dragArmed = ! processor.takeRuns() && processor.lastTake != nullptr && processor.lastTake->file.existsAsFile();
}

// Called for every mouse move. The press must have begun on the picture and moved more than 6 px,
// so a plain click drags nothing; clearing dragArmed keeps later moves of the same press from
// starting a second drag.
void TakeBar::mouseDrag (const juce::MouseEvent& e)
{
    const auto start = e.getMouseDownPosition();
    if (! dragArmed || ! waveArea.contains (start) || e.getDistanceFromDragStart() <= 6)
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        // The snapshot paints the bar, which arms the drag again: disarm after it.
        const auto image = createComponentSnapshot (waveArea.getIntersection (getLocalBounds()), true, 1.0f);
        dragArmed = false;
        container->startDragging ("take", this, juce::ScaledImage (image), true);
        return;
    }

    // With no drag container among the parents the file goes straight to the system's drag and
    // drop. The false below forbids the target to move the file, so the take stays where it was
    // saved.
    dragArmed = false;
    if (processor.lastTake != nullptr)
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ processor.lastTake->file.getFullPathName() },
                                                                    false, this);
}

void TakeBar::resized()
{
    const auto layout = takeBarLayout (getWidth(), getHeight());
    takeButton.setBounds (layout.take);
    inputButton.setBounds (layout.input);
    shoreButton.setBounds (layout.shore);
    outButton.setBounds (layout.out);
    delButton.setBounds (layout.del);
    useButton.setBounds (layout.use);
    replayButton.setBounds (layout.replay);
    waveArea = layout.wave;
}

// Fills overview and overviewColours with the same bar count, which paint relies on when it
// indexes both with one k. Both are cleared first, so without a take or a width the picture is
// empty.
void TakeBar::rebuildOverview()
{
    overview.clearQuick();
    overviewColours.clearQuick();
    const auto take = processor.lastTake;
    if (take == nullptr || waveArea.getWidth() <= 0)
        return;

    const int count = overviewBarCount (waveArea.getWidth());
    const auto length = (std::int64_t) take->samples.size();
    overview = overviewPeaks (take->samples.data(), length, count);

    // Static, so that both branches below are lasting const vectors and marks can refer to either
    // without a copy.
    static const std::vector<VellBrisancaProcessor::HuellaMark> noMarks;
    const auto& marks = processor.takeFrom == Source::shore ? marksInEffect() : noMarks;
    const auto stones = marks.empty() ? juce::Array<Shore::Stone>() : processor.shore.getStones();
    overviewColours = ui::overviewColours (marks, stones, length, count, sourceColour (processor.takeFrom));
}

void TakeBar::timerCallback()
{
    // Does nothing while the bar or a parent is hidden. Changes made meanwhile are caught up at
    // the first visible tick, because versions and times are compared with stored values;
    // delConfirms checks the 3 s itself.
    for (auto* c = (juce::Component*) this; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return;

    auto& e = processor.engine;
    const bool running = processor.takeRuns();
    const int source = processor.takeSource;
    if (running)
    {
        // Only the first tick of a run clears the history, so a new take doesn't begin with the
        // levels of the one before.
        if (! wasRunning)
            levels.clearQuick();
        wasRunning = true;
        // A SHORE take draws the output level only while a preview plays; other sound at the
        // output leaves its bars at 0.
        const float level = source == Source::out     ? e.outputLevel.load()
                            : source == Source::shore ? (e.previewPlaying.load() ? e.outputLevel.load() : 0.0f)
                                                      : e.inputLevel.load();
        levels.add (level);
        // Drops the oldest values from the front. A picture 200 px wide keeps 100 levels, about
        // 3.3 s at 33 ms a tick.
        const int keep = levelHistoryLength (waveArea.getWidth());
        if (levels.size() > keep)
            levels.removeRange (0, levels.size() - keep);
    }
    else
    {
        wasRunning = false;
    }

    // A take that listens where no sound can come says so once, and where to
    // choose an input, in place of listening for ever.
    const auto missing = running && source == Source::input && missingInput ? missingInput() : juce::String();
    // Posting only on a change gives one status line instead of one per tick. The text becomes
    // empty when the take ends, so the next deaf take reports again.
    if (missing != inputMissing)
    {
        inputMissing = missing;
        if (missing.isNotEmpty() && onStatus)
            onStatus ("TAKE INPUT  |  NO INPUT: " + missing);
    }

    if (processor.takeVersion != shownVersion)
    {
        shownVersion = processor.takeVersion;
        rebuildOverview();
    }

    takeButton.setToggleState (running, juce::dontSendNotification);
    if (! running)
        showText (takeButton, "TAKE");
    else if (e.takeWaitsForBar.load())
        showText (takeButton, "WAIT");
    else
    {
        const int samples = source == Source::out     ? e.outTakeWritten.load()
                            : source == Source::shore ? e.shoreTakeWritten.load()
                                                      : e.inputTakeSamples.load();
        // 66150 samples at 44100 Hz show as 1.5 S. The floor of 1.0 keeps an unset rate of 0 from
        // dividing by zero.
        const double seconds = samples / std::max (1.0, e.sampleRate);
        showText (takeButton, juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f ")) + juce::String (seconds, 1) + " S");
    }

    juce::TextButton* switches[] { &inputButton, &shoreButton, &outButton };
    for (int k = 0; k < 3; ++k)
    {
        // The state follows takeSource, whoever set it. No notification is sent, so this update
        // doesn't run the buttons' onClick.
        switches[k]->setToggleState (source == k, juce::dontSendNotification);
        switches[k]->setEnabled (! running);
    }

    const bool hasTake = processor.lastTake != nullptr;
    useButton.setEnabled (hasTake && ! running);
    delButton.setEnabled (hasTake && ! running);
    const juce::String tip = processor.takeOnlyInMemory() ? delUnsavedTip : delTip;
    if (delButton.getTooltip() != tip)
        delButton.setTooltip (tip);

    // The counterpart of delConfirms: exactly 3000 ms still confirms there and is not yet expired
    // here, so SURE? never outlasts a press that would count.
    if (delArmedMs > 0.0 && clock() - delArmedMs > delArmedForMs)
    {
        delArmedMs = 0.0;
        showText (delButton, "DEL");
    }
    delButton.setToggleState (delArmedMs > 0.0, juce::dontSendNotification);

    replayButton.setEnabled (hasTake && processor.takeFrom == Source::shore && ! marksInEffect().empty());
    replayButton.setToggleState (processor.retracing, juce::dontSendNotification);

    // The take pointer is only compared, never followed. The version is part of the key because a
    // new take could lie at the address of a freed one.
    const Still still { processor.lastTake.get(), processor.takeFrom, processor.takeMarks.size(), shownVersion };
    if (running || still != shownStill)
    {
        // Empty during a run, so the first tick after a take ends always differs and replaces the
        // live picture with the still one.
        shownStill = running ? std::nullopt : std::optional<Still> (still);
        repaint (waveArea);
    }
}

void TakeBar::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const auto b = getLocalBounds().toFloat();
    const auto A = waveArea;
    const bool running = processor.takeRuns();
    auto& e = processor.engine;

    g.setColour (f.black.withAlpha ((juce::uint8) 0xe0));
    g.fillRoundedRectangle (b, 3.0f);
    g.setColour (running ? f.amber.withAlpha ((juce::uint8) 0xb2) : f.rim);
    g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);

    // The top 15 px hold the text line and 2 px stay free below: a picture 40 px high leaves 23 px
    // for the bars.
    const float barTop = (float) A.getY() + 15.0f;
    const float barH = (float) std::max (0, A.getHeight() - 17);
    const float centre = barTop + 0.5f * barH;
    const auto take = processor.lastTake;

    if (running)
    {
        dragArmed = false;
        const int n = levelHistoryLength (A.getWidth());
        const float u = (float) A.getWidth() / (float) n;
        const int m = levels.size();
        g.setColour (sourceColour (processor.takeSource).withAlpha ((juce::uint8) 0xd9));
        for (int i = 0; i < m; ++i)
        {
            // Bars are aligned to the right, the newest at the edge, and move left as levels
            // arrive. With 2 px per bar and 10 levels, the first starts 20 px from the right edge
            // and the last 2 px.
            const float x = (float) A.getRight() - (float) m * u + (float) i * u;
            // A level of 0.5 fills 70 % of the height, and anything above about 0.71 fills it all.
            // Silence keeps 1 px, so the time line stays visible.
            const float height = std::max (1.0f, std::min (1.0f, 1.4f * levels[i]) * barH);
            g.fillRect (x, centre - height / 2.0f, std::max (1.0f, u - 0.5f), height);
        }
    }
    else
    {
        dragArmed = take != nullptr && take->file.existsAsFile();
        if (overview.isEmpty())
        {
            g.setColour (f.well);
            g.fillRect ((float) A.getX(), std::floor (centre), (float) A.getWidth(), 1.0f);
        }
        else
        {
            // Bars are scaled to the loudest one, but the floor keeps a nearly silent take small:
            // with a top peak of 0.02 its tallest bar reaches 40 %. It also rules out dividing by
            // zero.
            float peak = 0.05f;
            for (auto v : overview)
                peak = std::max (peak, v);
            // Taken from the number of bars, not from the width they were built for, so an
            // overview made before a resize still fills the picture.
            const float u = (float) A.getWidth() / (float) overview.size();
            for (int k = 0; k < overview.size(); ++k)
            {
                const float height = std::max (1.0f, overview[k] / peak * barH);
                g.setColour (overviewColours[k].withAlpha ((juce::uint8) 0xe6));
                g.fillRect ((float) A.getX() + (float) k * u, centre - height / 2.0f, std::max (1.0f, u - 0.5f), height);
            }
        }
    }

    g.setFont (LookAndFeel::font (11.0f));
    const auto line = juce::Rectangle<int> (A.getX(), A.getY(), A.getWidth(), 15);
    // Comes before the plain running text, and takes two lines because the hint can be long.
    if (running && inputMissing.isNotEmpty())
    {
        g.setColour (f.amber);
        g.drawFittedText ("NO INPUT: " + inputMissing, A.withHeight (30), juce::Justification::topLeft, 2, 0.9f);
    }
    else if (running)
    {
        const int source = processor.takeSource;
        // An INPUT take listens until sound arrives, then records.
        const bool listening = source == Source::input && e.inputTakeState.load() == InputTakeState::armed;
        const auto what = e.takeWaitsForBar.load() ? "WAITS FOR THE BAR LINE"
                          : source == Source::shore ? "DRAG ACROSS THE SHORE"
                          : listening               ? "LISTENING"
                                                    : "RECORDING";
        g.setColour (f.amber);
        g.drawText ("TAKE " + sourceWord (source) + "  " + what, line, juce::Justification::topLeft, true);
    }
    else if (take != nullptr)
    {
        // The length uses the take's own sample rate, so it stays right when the engine runs at
        // another.
        auto text = sourceWord (processor.takeFrom) + "   "
                    + juce::String ((double) take->samples.size() / std::max (1.0, take->sampleRate), 1) + " S";
        if (processor.takeFrom == Source::shore)
            text << "   " << (int) processor.takeMarks.size() << " STONES";
        g.setColour (legible::reach (f.mist, f.deep, 5.0f));
        g.drawText (text, line, juce::Justification::topLeft, true);
    }
    else
    {
        g.setColour (legible::reach (f.mist, f.deep, 5.0f));
        g.drawFittedText ("TAKE: PICK WHERE FROM, THEN PRESS TAKE", A.withHeight (30), juce::Justification::topLeft, 2, 0.9f);
    }
}
} // namespace vell::brisanca::ui
