/*
 * Builds the editor on a canvas component of fixed initial size and ties its parts to the
 * processor. The constructor adds the children, opens the settings, builds the pages, wires the
 * callbacks, and only then attaches OpenGL, sets the window size and starts the timer, so each
 * step finds what it needs in place. Status lines from the processor, the views and the take bar
 * all end in setStatus. The destructor takes back what the constructor handed out, because the
 * processor, the desktop and the default look can outlast the editor.
 */
#include "ui/editor/VellBrisancaEditor.h"

#include "engine/BrisancaEngine.h"
#include "ui/editor/DeviceNotes.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/KeptWindow.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/StandaloneInput.h"
#include "ui/editor/StandalonePorts.h"
#include "ui/kit/ShowDialog.h"
#include "ui/kit/ShowMenu.h"

using namespace vell::brisanca;
namespace geometry = vell::brisanca::ui::editorgeometry;

namespace
{
const char* const amalgamaTooltip = "AMALGAMA: up to eight sounds fused into one new sound (A is the sound in the wall); "
                                    "drag it into the DAW. Hold the TAKE over it to drop the take on a slot";
const char* const takeYourVoiceStatus =
    "TAKE YOUR VOICE  |  SING, SPEAK OR HUM: IT STARTS WHEN SOUND ARRIVES, TAKE AGAIN TO END";

void appendKnobs (std::vector<ui::Knob*>& knobs, const ui::Page& page)
{
    // Takes the knobs the sections have at the moment of the call, so a page must be built before
    // it is passed in. The list holds bare pointers and owns nothing.
    for (const auto& entry : page.sections)
        for (auto* knob : entry.first->knobs())
            knobs.push_back (knob);
}
} // namespace

juce::PropertiesFile::Options VellBrisancaEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    // The names and folders below decide where the settings file lies; changing one makes the
    // editor look elsewhere and start from its defaults.
    options.applicationName = "VELL BRISANCA";
    options.folderName = "Halvicor";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Each change starts the wait again, so a burst of changes is written once, three seconds
    // after the last.
    options.millisecondsBeforeSaving = 3000;
    return options;
}

VellBrisancaEditor::VellBrisancaEditor (VellBrisancaProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      wall (owner),
      sonicMap (owner),
      morphView (owner),
      takeBar (owner),
      keyboard (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    keyNotes.fill (-1);
    skinButton.setTooltip ("Skin: VELL / SPACE");

    // Set on the editor before its children are added; they find it through their parents.
    setLookAndFeel (&lookAndFeel);
    content.setSize (geometry::canvasWidth, geometry::canvasHeight);
    addAndMakeVisible (content);

    // Children, bottom to top.
    content.addAndMakeVisible (nameSpot);
    // The page is not added here: showOver adds it on the first click and brings it to the front
    // of the canvas.
    nameSpot.onClick = [this] { thanksPage.showOver (content); };
    for (juce::Component* view : { (juce::Component*) &wall, (juce::Component*) &sonicMap, (juce::Component*) &morphView })
        content.addAndMakeVisible (view);
    // Later siblings lie on top, so this tab is beneath the pages while the other two left tabs,
    // added after them, are above.
    content.addAndMakeVisible (leftTabs[LeftView::amalgama]);
    for (int i = 0; i < 5; ++i)
        content.addAndMakeVisible (pages[(size_t) i]);
    content.addAndMakeVisible (playerPage);
    content.addAndMakeVisible (pages[5]);
    for (auto& tab : pageTabs)
        content.addAndMakeVisible (tab);
    content.addAndMakeVisible (leftTabs[LeftView::wall]);
    content.addAndMakeVisible (leftTabs[LeftView::shore]);
    for (juce::Component* header : std::initializer_list<juce::Component*> {
             &presetDisplay, &prevPreset, &nextPreset, &loadButton, &midiButton, &resetButton, &randomKey, &undoButton,
             &redoButton, &historyButton, &skinButton, &takeBar, &keyboard, &bezel })
        content.addAndMakeVisible (header);
    // The bezel is the topmost of these children, so it must let clicks through to whatever it
    // overlaps.
    bezel.setInterceptsMouseClicks (false, false);

    for (auto& tab : pageTabs)
        tab.getProperties().set ("style", "tab");
    for (auto& tab : leftTabs)
        tab.getProperties().set ("style", "tab");
    presetDisplay.getProperties().set ("style", "preset");
    prevPreset.getProperties().set ("style", "icon");
    nextPreset.getProperties().set ("style", "icon");
    for (auto* pill : { &loadButton, &midiButton, &resetButton, &undoButton, &redoButton, &historyButton })
        pill->getProperties().set ("style", "pill");

    settings = ui::openSettingsFile (settingsOptions());
    // A missing value counts as 1 and gives SPACE, as does any number but 0. Text without a number
    // reads as 0 and gives VELL.
    currentSkin() = settings->getIntValue ("skin", 1) == 0 ? Skin::vell : Skin::space;
    lookAndFeel.applyColours();

    skinButton.onClick = [this] { applySkin (currentSkin() == Skin::vell ? Skin::space : Skin::vell, true); };

    buildPlay();
    // Gathered as pages[0], pages[5], then pages[1] to pages[4], so a knob's place in the list
    // does not follow the page index.
    appendKnobs (knobs, pages[0]);
    buildGrain();
    appendKnobs (knobs, pages[5]);
    buildDips();
    buildFx();
    buildVoc();
    buildOut();
    for (int i = 1; i < 5; ++i)
        appendKnobs (knobs, pages[(size_t) i]);
    buildPlayer();

    // Comes after the pages are built, since it already shows the first page and the first left
    // view.
    installCallbacks();

    keyboard.setAvailableRange (geometry::keyboardLowest, geometry::keyboardHighest);
    keyboard.setOctaveForMiddleC (4); // as every note name of the instrument: 60 is C4
    keyboard.setWantsKeyboardFocus (false);

    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    // Set once here, and read further down for the input, the kept window size and the focus.
    computerKeys = standalone;
    // The standalone application holds this one instrument, so its own
    // window, with the Options button and menu, the audio and MIDI settings
    // and the state choosers, takes the instrument's look too. In a host the
    // default stays the host's: other instances share it.
    if (standalone)
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);

    applySkin (currentSkin(), false);

    // Set before the refused line is asked for: what was refused earlier is fetched, and what
    // comes later arrives through the callback.
    processor.onStatus = [this] (const juce::String& text) { setStatus (text); };
    if (const auto refused = processor.refusedHostStateLine(); refused.isNotEmpty())
        setStatus (refused); // refused before this editor opened
    sonicMap.onStatus = [this] (const juce::String& text) { setStatus (text); };
    morphView.onStatus = [this] (const juce::String& text) { setStatus (text); };
    wall.onOpen = [this] { openRootChooser(); };
    wall.onBrowse = [this] { showLeft (LeftView::shore); };
    wall.onTake = [this] { onTakeYourVoice(); };
    content.onPaint = [this] (juce::Graphics& g) { paintCanvas (g); };
    content.onPaintOver = [this] (juce::Graphics& g) { paintDropOverlay (g); };
    // The true extends this to nested children, so the editor also hears mouse events that land on
    // its controls.
    addMouseListener (this, true);

    // A driver known to be software gets no context, and the framework paints the window itself.
    // The probe is installed only while the driver is unknown, and before attaching, as the
    // framework requires.
    if (ui::knownOpenGlDriver() != ui::OpenGlDriver::software)
    {
        if (ui::knownOpenGlDriver() == ui::OpenGlDriver::unknown)
            openGLContext.setRenderer (&rendererProbe);
        openGLContext.setComponentPaintingEnabled (true);
        openGLContext.attachTo (*this);
    }
    repaint();

    if (computerKeys)
        vell::brisanca::ui::unmuteStandaloneInput();

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) geometry::aspect);
    setResizeLimits (geometry::minWidth, geometry::minHeight, geometry::maxWidth, geometry::maxHeight);
    // Runs after the ratio and limits are set and all children exist, since it leads to the first
    // layout. A size kept by the standalone application then replaces this default; the destructor
    // stores it under the same condition.
    setSize (geometry::canvasWidth, geometry::canvasHeight);
    if (auto* kept = computerKeys ? ui::standaloneSettings() : nullptr)
        ui::openAtKeptSize (*this, *kept);

    // Called once by hand so the first display does not wait for the timer, which then runs about
    // 30 times a second.
    timerCallback();
    startTimer (33);

    juce::Desktop::getInstance().addFocusChangeListener (this);
    if (computerKeys)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VellBrisancaEditor> (this)] {
            if (safe != nullptr && safe->isShowing())
                safe->grabKeyboardFocus();
        });
}

VellBrisancaEditor::~VellBrisancaEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The size is stored first, while the editor is still whole.
    if (auto* kept = computerKeys ? ui::standaloneSettings() : nullptr)
        ui::keepSize (*this, *kept);
    // The callback captures this editor, and the processor lives on after it.
    processor.onStatus = nullptr;
    openGLContext.detach();
    // Open menus and dialogs that use this look are closed before the look, a member, is
    // destroyed.
    ui::dismissMenusOf (lookAndFeel);
    ui::dismissDialogsOf (lookAndFeel);
    // Only a default that is still this editor's own is given back; null restores the framework's.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    resetPanel.reset();
    historyPanel.reset();
    randomDock.reset();
}

void VellBrisancaEditor::chooseRenderer (const juce::String& glRenderer)
{
    const bool software = ui::isSoftwareRenderer (glRenderer);
    // The answer is kept outside the editor, so an editor opened later can skip the probe, or the
    // whole context when the driver is software.
    ui::knownOpenGlDriver() = software ? ui::OpenGlDriver::software : ui::OpenGlDriver::hardware;
    // Detaches only if a context is attached, so a second call does no harm; the repaint then
    // redraws the window without OpenGL. A hardware driver needs no change.
    if (software && openGLContext.getTargetComponent() != nullptr)
    {
        openGLContext.detach();
        repaint();
    }
}

void VellBrisancaEditor::installCallbacks()
{
    for (int i = 0; i < (int) pageTabs.size(); ++i)
    {
        // Page tabs and left tabs are children of the same canvas, so they need different group
        // numbers; with one number, choosing a page would switch off the left view's tab.
        pageTabs[(size_t) i].setRadioGroupId (1);
        pageTabs[(size_t) i].setClickingTogglesState (true);
        pageTabs[(size_t) i].onClick = [this, i] { showPage (i); };
    }
    for (int i = 0; i < (int) leftTabs.size(); ++i)
    {
        leftTabs[(size_t) i].setRadioGroupId (2);
        leftTabs[(size_t) i].setClickingTogglesState (true);
        leftTabs[(size_t) i].onClick = [this, i] { showLeft (i); };
    }
    leftTabs[LeftView::amalgama].setTooltip (amalgamaTooltip);
    showPage (PageId::play);
    showLeft (LeftView::wall);

    presetDisplay.onClick = [this] { showPresetMenu(); };
    prevPreset.onClick = [this] { stepPreset (-1); };
    nextPreset.onClick = [this] { stepPreset (1); };
    loadButton.onClick = [this] { showLoadMenu(); };
    midiButton.onClick = [this] { showMidiLinks(); };
    presetDisplay.setTooltip ("Presets: ways through the sound (the sound stays)");
    loadButton.setTooltip ("LOAD: a sound file into the wall (or drop one anywhere), one you used lately, or DETECT its ROOT KEY");
    midiButton.setTooltip ("MIDI: what your controller is linked to. Right-click any knob, switch or button > MIDI LEARN; "
                           "PROGRAM CHANGE picks a preset");
    resetButton.setClickingTogglesState (true);
    resetButton.setTooltip ("RESET: tick what goes back to how it starts (DEPTH, GRAIN, DIPS, FX ... the PLAYER). AMALGAMA "
                            "empties only when ticked. The sound in the wall, the SHORE, the TAKE and MIDI stay. Undo takes it back");
    resetButton.onClick = [this] { toggleResetPanel(); };

    // Each of the three buttons carries its action's number plus 100000, so an action numbered 2
    // is stored as 100002. The offset has to match wherever "midiTarget" is read.
    randomKey.getProperties().set ("midiTarget", 100000 + (int) VellBrisancaProcessor::MidiAction::random);
    nextPreset.getProperties().set ("midiTarget", 100000 + (int) VellBrisancaProcessor::MidiAction::nextPreset);
    prevPreset.getProperties().set ("midiTarget", 100000 + (int) VellBrisancaProcessor::MidiAction::previousPreset);

    takeBar.onShoreTake = [this] { showLeft (LeftView::shore); };
    takeBar.onStatus = [this] (const juce::String& text) { setStatus (text); };
    // Asks for the devices at each call instead of keeping an answer, so a device changed while
    // the editor is open is noticed.
    takeBar.missingInput = [this] { return ui::missingInput (audioDevices(), processor.getTotalNumInputChannels()); };
    randomKey.setClickingTogglesState (true);
    randomKey.setTooltip (randomTooltip);
    randomKey.onClick = [this] { toggleRandomDock(); };
    undoButton.onClick = [this] {
        processor.undoStep();
        // Set after the step, so this line replaces any status the step itself reported.
        setStatus ("UNDO");
    };
    redoButton.onClick = [this] {
        processor.redoStep();
        setStatus ("REDO");
    };
    historyButton.setClickingTogglesState (true);
    historyButton.setTooltip ("HISTORY: every change, newest at the top; click one to go back to it");
    historyButton.onClick = [this] { toggleHistory(); };
    nameSpot.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameSpot.setTooltip ("THANK YOU: the people behind this");
}

void VellBrisancaEditor::onTakeYourVoice()
{
    const auto& engine = processor.engine;
    // Read once, so both comparisons below test the same state even if it changes meanwhile.
    const int input = engine.inputTakeState.load();
    const bool running = input == InputTakeState::armed || input == InputTakeState::recording
                         || engine.shoreTakeState.load() == CaptureState::recording
                         || engine.outTakeState.load() == CaptureState::recording;
    // toggleTake would act on a take already under way, so a click during one changes nothing and
    // only shows the status line. Otherwise the source is set to the input first, so that the new
    // take starts from it.
    if (! running)
    {
        processor.takeSource = VellBrisancaProcessor::TakeSource::input;
        processor.toggleTake();
    }
    setStatus (takeYourVoiceStatus);
}

// The processor's editor is made here, in the layer that knows the editor.
juce::AudioProcessorEditor* VellBrisancaProcessor::createEditor()
{
    // The framework takes ownership and deletes the editor, which must happen before the processor
    // goes, as the editor holds a reference to it.
    return new VellBrisancaEditor (*this);
}
