#pragma once

// The instrument's window: a fixed 1000 x 640 canvas scaled to the window,
// with the header, the three left views, the seven right-hand pages, the TAKE
// strip, the keyboard and the status line. It follows the processor by
// polling on its timer and reaches it only through the processor's own calls.

#include "amalgama/MorphView.h"
#include "processor/VellBrisancaProcessor.h"
#include "shore/SonicMap.h"
#include "shore/TakeBar.h"
#include "tools/DipTemplates.h"
#include "tools/HistoryPanel.h"
#include "tools/RandomDock.h"
#include "tools/ResetPanel.h"
#include "ui/editor/AudioInMenu.h"
#include "ui/editor/EditorCanvas.h"
#include "ui/editor/EditorKeys.h"
#include "ui/editor/NameSpot.h"
#include "ui/editor/RendererChoice.h"
#include "ui/editor/ThanksPage.h"
#include "ui/kit/IconKey.h"
#include "ui/kit/Knob.h"
#include "ui/kit/LearnableButton.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Page.h"
#include "ui/kit/PlayerPage.h"
#include "ui/kit/SkinButton.h"
#include "ui/kit/SpringTab.h"
#include "ui/views/Wall.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VellBrisancaEditor : public juce::AudioProcessorEditor,
                           public juce::FileDragAndDropTarget,
                           public juce::DragAndDropContainer,
                           public juce::Timer,
                           private juce::FocusChangeListener
{
public:
    // The right-hand pages.
    struct PageId
    {
        enum Id : int
        {
            play = 0,
            dips = 1,
            fx = 2,
            voc = 3,
            out = 4,
            player = 5,
            grain = 6,
        };
    };

    // The left views.
    struct LeftView
    {
        enum Id : int
        {
            wall = 0,
            shore = 1,
            amalgama = 2,
        };
    };

    // The design canvas; the editor fills its two painters.
    class Content : public juce::Component
    {
    public:
        Content() = default;
        ~Content() override = default;
        void paint (juce::Graphics& g) override
        {
            if (onPaint != nullptr)
                onPaint (g);
        }
        void paintOverChildren (juce::Graphics& g) override
        {
            if (onPaintOver != nullptr)
                onPaintOver (g);
        }

        std::function<void (juce::Graphics&)> onPaint, onPaintOver;
    };

    // The rounded frame over the left view; it takes no clicks.
    class Bezel : public juce::Component
    {
    public:
        Bezel() = default;
        ~Bezel() override = default;
        void paint (juce::Graphics&) override;

        juce::Rectangle<float> area; // in the coordinates of the bezel's parent
    };

    explicit VellBrisancaEditor (VellBrisancaProcessor& processor);
    ~VellBrisancaEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& source,
                                               juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& source) override;
    void timerCallback() override;

    void showPage (int pageId);
    void showLeft (int leftView);
    void applySkin (vell::brisanca::Skin skin, bool store);
    // Keeps the OpenGL context when `glRenderer` names a hardware driver, and
    // paints with the software renderer when it names a software rasteriser.
    void chooseRenderer (const juce::String& glRenderer);
    void setStatus (const juce::String& text);
    void openRootChooser();
    // What the root chooser does with its result: a file acts as a drop.
    void rootChosen (const juce::File& file);
    void toggleHistory();
    void toggleRandomDock();
    void toggleResetPanel();

    // Mouse gestures (EditorGestures.cpp): every plain press opens an undo
    // step, named after what changed; a right press opens a context menu.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void nameGesture();
    // The delayed naming after a release: does nothing once press `count` is no longer the latest.
    void nameGestureAfter (int count);
    // On the timer: names a released gesture whose values moved since they were last looked at.
    void nameLateGesture();
    juce::String describeChange (const std::array<float, vell::brisanca::numParams>& before,
                                 const std::array<float, vell::brisanca::numParams>& after) const;
    void showSectionMenu (vell::brisanca::ui::Section& section);

    // The top row's menus and the preset arrows (EditorMenus.cpp). Each menu
    // shows itself and returns at once; its choice goes to the handler below
    // with the copy of the files it listed.
    void showLoadMenu();
    void showPresetMenu();
    void stepPreset (int step);
    void showMidiLinks();
    void loadMenuChosen (int id, const juce::StringArray& recentPaths);
    void presetMenuChosen (int id, const juce::Array<juce::File>& userPresets);
    void midiLinksChosen (int id);
    // The AUDIO IN menu at `target`, and what its choice does with the device
    // and channel names it listed.
    void showAudioInputMenu (juce::Component& target);
    void audioInChosen (int id, const juce::StringArray& devices, const juce::StringArray& channels);
    // The SAVE and OPEN dialogs' results; an empty file (cancelled) does nothing.
    void presetSaveChosen (const juce::File& chosen);
    void presetOpenChosen (const juce::File& chosen);
    // Asks whether a save may replace the existing `file` and answers through
    // `answer`; tests answer themselves.
    std::function<void (const juce::File& file, std::function<void (bool)> answer)> confirmReplace =
        [this] (const juce::File& file, std::function<void (bool)> answer) { askToReplace (file, std::move (answer)); };
    // The REPLACE PRESET question, in the editor's look.
    void askToReplace (const juce::File& file, std::function<void (bool)> answer);
    // What a closed AUDIO IN menu's id does; it does nothing once the editor is gone.
    std::function<void (int)> audioInResult (const juce::StringArray& devices, const juce::StringArray& channels);
    // The standalone holder's device manager, asked afresh each time; null in a host.
    std::function<juce::AudioDeviceManager*()> audioDevices = vell::brisanca::ui::standaloneDeviceManager;

    // The computer keyboard (EditorKeys.cpp).
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    // Any loss of the keyboard focus lets go of every note the keys hold:
    // their key-up would never arrive.
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void releaseComputerKeys();
    // On the timer: lets go of each note whose key is up. While a menu is open
    // the key events go to the menu, so a key let go then is seen only here.
    void releaseLiftedKeys();

    // The page builders.
    void buildPlay();
    void buildGrain();
    void buildDips();
    void buildFx();
    void buildVoc();
    void buildOut();
    void buildPlayer();

    // Where the editor keeps its settings ("skin", "recent", "random", "reset").
    static juce::PropertiesFile::Options settingsOptions();

    // The canvas painters.
    void paintCanvas (juce::Graphics&);
    void paintDropOverlay (juce::Graphics&);

    // The millisecond clock of the status line, the readout and the timer;
    // tests set their own.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    VellBrisancaProcessor& processor;
    vell::brisanca::LookAndFeel lookAndFeel;
    juce::OpenGLContext openGLContext;
    // Learns which OpenGL the context got, and keeps it only for hardware.
    vell::brisanca::ui::RendererProbe rendererProbe { [this] (const juce::String& name) { chooseRenderer (name); } };
    Content content;
    vell::brisanca::ui::Wall wall;
    vell::brisanca::ui::SonicMap sonicMap;
    vell::brisanca::ui::MorphView morphView;
    std::array<vell::brisanca::ui::Page, 6> pages;
    vell::brisanca::ui::PlayerPage playerPage;
    std::array<juce::TextButton, 7> pageTabs { { juce::TextButton ("PLAY"), juce::TextButton ("DIPS"),
                                                 juce::TextButton ("FX"), juce::TextButton ("VOC"),
                                                 juce::TextButton ("OUT"), juce::TextButton ("PLAYER"),
                                                 juce::TextButton ("GRAIN") } };
    juce::Button* newButton = nullptr;
    std::function<void()> playerTick;
    std::array<vell::brisanca::ui::Knob*, 4> insertKnobs {};
    // The user's DIP templates, read afresh each time the TEMPLATES menu opens.
    std::vector<vell::brisanca::DipTemplate> dipTemplates;
    std::array<SpringTab, 3> leftTabs { { SpringTab ("WALL"), SpringTab ("SHORE"), SpringTab ("AMALGAMA") } };
    int page = PageId::play;
    int left = LeftView::wall;
    int lastReadMode = -1;
    juce::TextButton presetDisplay;
    vell::brisanca::ui::LearnableButton prevPreset { "<" };
    vell::brisanca::ui::LearnableButton nextPreset { ">" };
    SkinButton skinButton { "skin" };
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::TextButton loadButton { "LOAD" }, midiButton { "MIDI" }, resetButton { "RESET" }, undoButton { "UNDO" },
        redoButton { "REDO" }, historyButton { "HISTORY" };
    vell::brisanca::ui::IconKey randomKey { randomTooltip };
    vell::brisanca::ui::TakeBar takeBar;
    std::unique_ptr<vell::brisanca::ui::RandomDock> randomDock;
    std::unique_ptr<vell::brisanca::ui::HistoryPanel> historyPanel;
    std::unique_ptr<vell::brisanca::ui::ResetPanel> resetPanel;
    vell::thanks::NameSpot nameSpot;
    vell::thanks::Page thanksPage { "VELL BRISANCA" };
    std::array<float, vell::brisanca::numParams> gestureStart {};
    int gestureCount = 0;
    bool gestureHeld = false;
    // The parameter values as the editor last looked at them (press, release,
    // timer): the timer names a released gesture's changes that come late.
    std::array<float, vell::brisanca::numParams> gestureSeen {};
    juce::MidiKeyboardComponent keyboard;
    Bezel bezel;
    bool computerKeys = false;
    int octave = 5;
    std::array<int, 18> keyNotes {};
    vell::brisanca::ui::KeyStateReader keyReader;
    std::vector<vell::brisanca::ui::Knob*> knobs;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Random rng;
    juce::String status;
    double statusTime = 0.0;
    bool fileDragOver = false;
    int lastRootVersion = -1;

    static constexpr const char* randomTooltip =
        "RANDOM: pick what changes (DEPTH, GRAIN, DIPS, FX ...) and how much, then ROLL. Undo takes it back";

private:
    // In the standalone application: when the focus lands elsewhere in the
    // editor's own window (the window was activated), the editor takes it,
    // so the keys play without a click.
    void globalFocusChanged (juce::Component* focused) override;
    void installCallbacks();
    void onTakeYourVoice();
    void rememberRecentSound();
    void showModulation();
    void showPresetDisplay();
    void showLearn();

    // What the preset display showed when the timer last repainted it.
    vell::brisanca::ui::PresetShown presetShownLast { {}, -2.0f };
    bool presetOverLast = false;
    // The MIDI learn target when the timer last redrew the knobs for it.
    int learnShown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VellBrisancaEditor)
};

namespace vell::brisanca
{
using ::VellBrisancaEditor;
}
