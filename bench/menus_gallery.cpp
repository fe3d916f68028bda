// Writes what the editor's menus and the acknowledgements page look like, for
// looking at by eye:
//
//   menus_gallery FOLDER
//
// thanks-<moment>.png: the acknowledgements page on the 1000 x 640 canvas at
// 0.3, 1 and 3 s after showing, hovered, and scrolled (on a shorter page,
// since the list fits the canvas), and at 2x; <skin>-editor-<step>.png: the
// editor's canvas in each skin after DETECT, a preset pick, SAVE and a MIDI
// setting, and with the page shown over it; <skin>-menu-<name>.png: the editor
// with one of its menus open, the menu as its own window draws it;
// <skin>-dialog-<name>.png: the editor with one of its dialogs open; and
// menu-<name>.txt: the LOAD, preset and MIDI menus as text outlines. The
// editor and its menus need a display (Xvfb will do): without one it says so
// and exits with 3.
// Every user file goes under FOLDER/home, never into the real user folders.

#include "bench/GalleryFiles.h"
#include "bench/ShownEditor.h"
#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/MenuOutline.h"
#include "tests/PitchSounds.h"
#include "tools/DipTools.h"
#include "ui/editor/LoadMenu.h"
#include "ui/editor/MidiLinksMenu.h"
#include "ui/editor/PresetMenu.h"
#include "ui/editor/ThanksPage.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/kit/MidiMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <iostream>

using namespace vell::brisanca;

namespace
{
juce::Image paintPage (vell::thanks::Page& page, float clock, float scale = 1.0f)
{
    page.clock = clock;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) page.getWidth() * scale),
                       juce::roundToInt ((float) page.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    page.paintEntireComponent (g, false);
    return image;
}

void writeThanks (const juce::File& folder)
{
    vell::thanks::Page page ("VELL BRISANCA");
    page.setSize (1000, 640);
    for (const auto& [name, clock] : { std::pair { "0.3s", 0.3f }, { "1s", 1.0f }, { "3s", 3.0f } })
        writePng (paintPage (page, clock), folder.getChildFile (juce::String ("thanks-") + name + ".png"));
    writePng (paintPage (page, 3.0f, 2.0f), folder.getChildFile ("thanks-3s-2x.png"));

    // Hover the middle name of the list.
    std::vector<int> names;
    for (size_t k = 0; k < page.items.size(); ++k)
        if (page.items[k].style == vell::thanks::Page::Style::name)
            names.push_back ((int) k);
    page.hover = names[names.size() / 2];
    writePng (paintPage (page, 3.0f), folder.getChildFile ("thanks-hovered.png"));
    page.hover = -1;

    page.setSize (1000, 400);
    page.scroll = 250.0f;
    page.setSize (1000, 400); // keeps the scroll inside the list
    writePng (paintPage (page, 3.0f), folder.getChildFile ("thanks-scrolled-1000x400.png"));
}

// The X server may refuse a window property of a window that is never shown;
// like the test main, the gallery lets such errors pass instead of exiting.
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

// Whether an X display opens: the editor's windows and menus need one.
bool displayOpens()
{
    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return false;
    auto open = reinterpret_cast<Open> (dlsym (x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close> (dlsym (x11, "XCloseDisplay"));
    auto* display = open != nullptr && close != nullptr ? open (nullptr) : nullptr;
    if (display != nullptr)
        close (display);
    return display != nullptr;
}

juce::Image paintCanvas (VellBrisancaEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.content.getWidth(), editor.content.getHeight(), true);
    juce::Graphics g (image);
    editor.content.paintEntireComponent (g, false);
    return image;
}

constexpr std::pair<Skin, const char*> skins[] { { Skin::vell, "vell" }, { Skin::space, "space" } };

// The instrument and its editor in one skin, on a fixed clock.
struct SkinnedEditor
{
    explicit SkinnedEditor (Skin skin)
    {
        editor.clock = [] { return 100000.0; };
        editor.applySkin (skin, false);
    }

    VellBrisancaProcessor processor;
    VellBrisancaEditor editor { processor };
};

void writeEditor (const juce::File& folder)
{
    ignoreXErrors();
    for (const auto& [skin, skinName] : skins)
    {
        SkinnedEditor shown (skin);
        auto& processor = shown.processor;
        auto& editor = shown.editor;
        double frame = 1.0;
        auto shot = [&] (const char* step)
        {
            editor.timerCallback(); // one tick: the preset name and the readouts follow
            showAsTheAppDoes (editor, frame += 1.0 / 60.0);
            writePng (paintCanvas (editor), folder.getChildFile (juce::String (skinName) + "-editor-" + step + ".png"));
        };

        // A wall sound a little sharp of C4, then DETECT.
        processor.placeRoot (vell::testkit::analysed (*vell::testkit::toneSound (44100.0, 3.0, 60.3, 6)), false);
        editor.loadMenuChosen (ui::LoadMenuItem::detect, {});
        shot ("detect");

        editor.presetMenuChosen (ui::PresetMenuItem::firstFactory + 40, {});
        shot ("preset");

        editor.presetSaveChosen (VellBrisancaProcessor::getUserPresetFolder().getChildFile ("My Pad.xml"));
        shot ("save");

        editor.midiLinksChosen (ui::MidiLinksItem::omni + 5);
        shot ("midi");

        editor.nameSpot.onClick();
        editor.thanksPage.clock = 3.0f;
        shot ("thanks");
    }
}

// A left press on `c`, as the window would deliver it.
juce::MouseEvent pressOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at { 4.0f, 4.0f };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, 1, false);
}

// The editor's picture with a window of its own (a menu, a dialog) drawn over it
// where that window opened; false when no window opened.
bool writeOverEditor (juce::Component& editor, juce::Component* opened, const juce::File& file)
{
    if (opened == nullptr)
    {
        std::cerr << "no window opened for " << file.getFileName() << "\n";
        return false;
    }
    auto& window = *opened;
    const auto at = window.getScreenPosition() - editor.getScreenPosition();
    const auto area = editor.getLocalBounds().getUnion (window.getBounds().withPosition (at));
    juce::Image image (juce::Image::ARGB, area.getRight(), area.getBottom(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds()), at.x, at.y);
    }
    writePng (image, file);
    return true;
}

// The editor with each kind of its menus open: the editor's picture, and over
// it the menu's own window captured where it opened.
int writeOpenMenus (const juce::File& folder)
{
    int failures = 0;
    for (const auto& [skin, skinName] : skins)
    {
        SkinnedEditor shown (skin);
        auto& processor = shown.processor;
        auto& editor = shown.editor;
        editor.timerCallback();
        showAsTheAppDoes (editor);

        auto* readChip = vell::testkit::findIn<ui::Chip> (editor.pages[0], [] (ui::Chip& c) { return (int) c.getProperties()["midiTarget"] == P::read; });
        auto* attack = *std::find_if (editor.knobs.begin(), editor.knobs.end(), [] (ui::Knob* k) { return k->param == P::attack; });
        auto* fx1 = vell::testkit::findIn<ui::Section> (editor.pages[2], [] (ui::Section& s) { return s.title == "FX 1"; });
        auto* templates = vell::testkit::findIn<juce::Button> (editor.pages[1], [] (juce::Button& b) { return b.getButtonText() == "TEMPLATES"; });
        const std::pair<const char*, std::function<void()>> menus[] {
            { "presets", [&] { editor.presetDisplay.onClick(); } },
            { "load", [&] { editor.loadButton.onClick(); } },
            { "midi", [&] { editor.midiButton.onClick(); } },
            { "midi-learn", [&] { ui::showMidiMenu (processor, attack->param, *attack, {}); } },
            { "read-chip", [&] { readChip->mouseDown (pressOn (*readChip)); } },
            { "fx-section",
              [&] {
                  editor.showPage (VellBrisancaEditor::PageId::fx);
                  editor.showSectionMenu (*fx1);
              } },
            { "templates",
              [&] {
                  editor.showPage (VellBrisancaEditor::PageId::dips);
                  templates->onClick();
              } },
        };
        for (const auto& [name, open] : menus)
        {
            open();
            auto* window = vell::testkit::openMenuWindow();
            const auto file = folder.getChildFile (juce::String (skinName) + "-menu-" + name + ".png");
            if (! writeOverEditor (editor, window, file))
            {
                ++failures;
                continue;
            }
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }
    return failures;
}

// The editor with each of its dialogs open: the editor's picture, and over it
// the dialog's own window captured where it opened. The file choosers are the
// framework's own only where the system has none; elsewhere they are left out.
int writeOpenDialogs (const juce::File& folder)
{
    const bool systemChooser = juce::FileChooser::isPlatformDialogAvailable();
    if (systemChooser)
        std::cout << "the system draws the file choosers here: only the instrument's own dialogs are written\n";

    int failures = 0;
    for (const auto& [skin, skinName] : skins)
    {
        SkinnedEditor shown (skin);
        auto& processor = shown.processor;
        auto& editor = shown.editor;
        editor.timerCallback();
        showAsTheAppDoes (editor);

        const auto presets = VellBrisancaProcessor::getUserPresetFolder();
        presets.createDirectory();
        presets.getChildFile ("Pad.xml").replaceWithText ("<x/>");
        const std::tuple<const char*, bool, std::function<void()>> dialogs[] {
            { "save-dip-template", false, [&] { showSaveDialog (editor, processor, editor.dipTemplates, {}); } },
            { "replace-preset", false, [&] { editor.presetSaveChosen (presets.getChildFile ("Pad.xml")); } },
            { "replace-preset-hebrew", false,
              [&] {
                  editor.presetSaveChosen (presets.getChildFile (juce::String::fromUTF8 (
                      "\xd7\xa9\xd7\x99\xd7\xa8\x20\xd7\xa9\xd7\x9c\x20\xd7\x91\xd7\x95\xd7\xa7\xd7\xa8\x20\x32.xml")));
              } },
            { "save-preset", true, [&] { editor.presetMenuChosen (ui::PresetMenuItem::save, {}); } },
            { "open-preset", true, [&] { editor.presetMenuChosen (ui::PresetMenuItem::open, {}); } },
            { "wall-sound", true, [&] { editor.openRootChooser(); } },
            { "shore-folder", true, [&] { editor.sonicMap.chooseFolder(); } },
            { "amalgama-sound", true, [&] { editor.morphView.loadInto (0); } },
            // The name field holding a name written right to left.
            { "save-preset-hebrew", true,
              [&] {
                  processor.presetName = juce::String::fromUTF8 (
                      "\xd7\xa9\xd7\x99\xd7\xa8\x20\xd7\xa9\xd7\x9c\x20\xd7\x91\xd7\x95\xd7\xa7\xd7\xa8");
                  editor.presetMenuChosen (ui::PresetMenuItem::save, {});
              } },
            // Pointed Hebrew and an accent written as a combining mark, in the
            // field and in the file list: each word keeps the space after it.
            { "save-preset-marks", true,
              [&] {
                  const auto pointed = juce::String::fromUTF8 ("Pad \xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d\x20\xd7\x9c\xd6\xb4\xd7\x99\xd7\x93");
                  presets.getChildFile (pointed + juce::String::fromUTF8 (" cafe\xcc\x81 ole\xcc\x81.xml")).replaceWithText ("<x/>");
                  processor.presetName = pointed;
                  editor.presetMenuChosen (ui::PresetMenuItem::save, {});
              } },
        };
        for (const auto& [name, chooser, open] : dialogs)
        {
            if (chooser && systemChooser)
                continue;
            open();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            auto* window = juce::Component::getCurrentlyModalComponent();
            const auto file = folder.getChildFile (juce::String (skinName) + "-dialog-" + name + ".png");
            if (! writeOverEditor (editor, window, file))
            {
                ++failures;
                continue;
            }
            window->exitModalState (0);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }
    return failures;
}

void writeMenus (const juce::File& folder)
{
    VellBrisancaProcessor processor;

    const auto sounds = folder.getChildFile ("sounds");
    sounds.createDirectory();
    juce::PropertiesFile settings (folder.getChildFile ("gallery.settings"), juce::PropertiesFile::Options());
    juce::StringArray recent;
    for (const char* name : { "rain on tin.aif", "gone.wav", "Bell.wav" })
    {
        const auto file = sounds.getChildFile (name);
        if (juce::String (name) != "gone.wav")
            file.replaceWithText ("x");
        recent.add (file.getFullPathName());
    }
    settings.setValue ("recent", recent.joinIntoString ("\n"));
    folder.getChildFile ("menu-load.txt").replaceWithText (vell::testkit::outline (ui::loadMenu (&settings, true).menu));

    const auto presets = folder.getChildFile ("presets");
    presets.createDirectory();
    for (const char* name : { "Zeta.xml", "alpha.xml", "My Pad.xml" })
        presets.getChildFile (name).replaceWithText ("<x/>");
    folder.getChildFile ("menu-presets.txt")
        .replaceWithText (vell::testkit::outline (ui::presetMenu (getFactoryPresets()[3].name, presets).menu));

    auto link = [&] (int channel, int cc, int target)
    { processor.midiMap->links[(size_t) vell::MidiMap::slotOf (channel, cc)].store (target + 1); };
    link (1, 7, P::level);
    link (1, 74, P::grain_size);
    link (2, 1, 100001);
    processor.midiMap->learnTarget.store (P::spray);
    processor.midiChannel.store (5);
    folder.getChildFile ("menu-midi-standalone.txt").replaceWithText (vell::testkit::outline (ui::midiLinksMenu (processor, true)));
    folder.getChildFile ("menu-midi-host.txt").replaceWithText (vell::testkit::outline (ui::midiLinksMenu (processor, false)));
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "menus_gallery");
    if (folder == juce::File())
        return 2;
    if (! displayOpens())
    {
        std::cerr << "menus_gallery: the editor and its menus need an X display, and none opens"
                     " (DISPLAY is \"" << (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "") << "\").\n"
                     "Run it under a virtual one, for example: xvfb-run -a menus_gallery FOLDER\n";
        return 3;
    }
    folder.getChildFile ("home").createDirectory();
    setenv ("HOME", folder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_MUSIC_DIR");
    unsetenv ("XDG_CONFIG_HOME");

    juce::ScopedJuceInitialiser_GUI init;
    writeThanks (folder);
    writeMenus (folder);
    writeEditor (folder);
    {
        // Wind templates named in letters the embedded faces lack, some written
        // right to left, for the TEMPLATES menu.
        VellBrisancaProcessor named;
        std::vector<DipTemplate> mine;
        for (const char* name : { "\xce\x91\xce\xb3\xcf\x81\xce\xb9\xce\xbf\xcf\x82 \xce\xac\xce\xbd\xce\xb5\xce\xbc\xce\xbf\xcf\x82",
                                  "\xd0\xa1\xd0\xb5\xd0\xb2\xd0\xb5\xd1\x80\xd0\xbd\xd1\x8b\xd0\xb9 \xd0\xb2\xd0\xb5\xd1\x82\xd0\xb5\xd1\x80 11",
                                  "\xe5\x8c\x97\xe9\xa2\xa8 \xea\xaf\x8d",
                                  "\xd7\xa8\xd7\x95\xd7\x97\x20\xd7\xa6\xd7\xa4\xd7\x95\xd7\xa0\xd7\x99\xd7\xaa",
                                  "\xd8\xb1\xd9\x8a\xd8\xad\x20\xd8\xa7\xd9\x84\xd8\xb4\xd9\x85\xd8\xa7\xd9\x84\x20\x32" })
            saveTemplateNamed (juce::String::fromUTF8 (name), named, mine, [] (const juce::String&) {});
    }
    // User presets named right to left, for MY PRESETS and the file lists.
    VellBrisancaProcessor::getUserPresetFolder().createDirectory();
    for (const char* name : { "\xd7\xaa\xd7\x95\xd7\xa4\xd7\x99\xd7\x9d.xml", "\xd9\x82\xd9\x8a\xd8\xab\xd8\xa7\xd8\xb1\xd8\xa9.xml",
                              "\xd7\xa9\xd7\x99\xd7\xa8\x20\xd7\xa9\xd7\x9c\x20\xd7\x91\xd7\x95\xd7\xa7\xd7\xa8\x20\x32.xml" })
        VellBrisancaProcessor::getUserPresetFolder().getChildFile (juce::String::fromUTF8 (name)).replaceWithText ("<x/>");
    const int failures = writeOpenMenus (folder) + writeOpenDialogs (folder);
    std::cout << "wrote " << folder.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
