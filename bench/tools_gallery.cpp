// Paints the tool panels in both skins into PNG files, for looking at by eye:
//
//   tools_gallery FOLDER
//
// writes FOLDER/<skin>-<picture>.png for the skins "vell" and "space": HISTORY
// empty, with undo and redo rows, with more steps than it shows (NOW at the
// top, then NOW far down after undos), the RANDOM dock fresh, after a roll,
// showing the original and 500 wide, RESET with its default and with every
// tick, the wind meter still and blowing, and the editor with each panel open
// (HISTORY also over more steps than it shows).
// The editor pictures need a display (an X server such as Xvfb); the editor
// reads its settings file but this program writes nothing to it.

#include "bench/GalleryFiles.h"
#include "bench/ShownEditor.h"
#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "tools/DipTemplates.h"
#include "tools/DipTools.h"
#include "tools/HistoryPanel.h"
#include "tools/RampMeter.h"
#include "tools/RandomDock.h"
#include "tools/RandomDockHandlers.h"
#include "tools/RandomRoll.h"
#include "tools/ResetPanel.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
// A stand-in for the canvas behind a panel: the skin's background with a few
// panels, so that veils and translucent fills show what they cover.
class Backdrop : public juce::Component
{
public:
    Backdrop (int w, int h) { setSize (w, h); }

    void paint (juce::Graphics& g) override
    {
        const auto& p = palette();
        g.fillAll (p.background);
        for (int x = 8; x < getWidth() - 40; x += 180)
            LookAndFeel::drawPanel (g, juce::Rectangle<int> (x, 8, 170, getHeight() - 16).toFloat(), 2.0f, {});
    }
};

bool write (juce::Component& backdrop, LookAndFeel& look, const juce::File& file)
{
    backdrop.setLookAndFeel (&look);
    juce::Image image (juce::Image::ARGB, backdrop.getWidth() * 2, backdrop.getHeight() * 2, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        backdrop.paintEntireComponent (g, false);
    }
    backdrop.setLookAndFeel (nullptr);
    return writePng (image, file);
}

// Paints `panel` at `area` on a backdrop of w x h.
bool picture (juce::Component& panel, juce::Rectangle<int> area, int w, int h, LookAndFeel& look,
              const juce::File& file)
{
    Backdrop backdrop (w, h);
    backdrop.addAndMakeVisible (panel);
    panel.setBounds (area);
    const bool ok = write (backdrop, look, file);
    backdrop.removeChildComponent (&panel);
    return ok;
}

// The editor's canvas with one panel opened by `open`.
bool editorPicture (Skin skin, const std::function<void (VellBrisancaEditor&)>& open, const juce::File& file)
{
    VellBrisancaProcessor processor;
    VellBrisancaEditor editor (processor);
    editor.applySkin (skin, false);
    showAsTheAppDoes (editor);
    open (editor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::Image image (juce::Image::ARGB, 2000, 1280, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        editor.content.paintEntireComponent (g, false);
    }
    return writePng (image, file);
}

// `count` RANDOM rolls, each one undo step.
void rolls (VellBrisancaProcessor& processor, int count)
{
    juce::Random rng (77);
    const juce::StringArray parts[] { { "GRAIN" }, { "FX", "ECHO" }, { "DEPTH", "DIPS" }, { "TONE" } };
    for (int i = 0; i < count; ++i)
        rollRandom (processor, parts[i % 4], 0.5f, rng);
    processor.recordParameterChanges();
}

std::unique_ptr<RandomDock> dock()
{
    return std::make_unique<RandomDock> (RandomDock::partChips(), RandomDock::quickPicks(),
                                         juce::StringArray { "DEPTH", "GRAIN", "DIPS", "FX" });
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "tools_gallery");
    if (folder == juce::File())
        return 2;
    juce::ScopedJuceInitialiser_GUI init;

    int failures = 0;
    for (const auto skin : { Skin::vell, Skin::space })
    {
        currentSkin() = skin;
        LookAndFeel look;
        const juce::String prefix = skin == Skin::vell ? "vell-" : "space-";
        auto save = [&] (juce::Component& panel, juce::Rectangle<int> area, int w, int h, const char* name) {
            const auto file = folder.getChildFile (prefix + name + ".png");
            if (picture (panel, area, w, h, look, file))
                std::cout << file.getFullPathName() << "\n";
            else
                ++failures;
        };

        VellBrisancaProcessor processor;
        juce::Random rng (2024);

        {
            HistoryPanel empty (processor.undoManager);
            save (empty, { 12, 12, 320, 400 }, 344, 424, "history-empty");
        }

        // A few steps of every kind, two of them undone.
        applyTemplate (processor, getFactoryDipTemplates()[3], {});
        clearDips (processor, {});
        rollRandom (processor, { "GRAIN", "FX" }, 0.6f, rng);
        processor.loadFactoryPreset (5, false);
        rollRandom (processor, { "DEPTH", "DIPS", "ECHO" }, 0.6f, rng);
        processor.recordParameterChanges();
        processor.undoManager.undo();
        processor.undoManager.undo();
        {
            HistoryPanel steps (processor.undoManager);
            save (steps, { 12, 12, 320, 400 }, 344, 424, "history-steps");
        }

        // More steps than the list shows: NOW at the top, then far down after undos.
        {
            VellBrisancaProcessor many;
            rolls (many, 20);
            HistoryPanel top (many.undoManager);
            save (top, { 12, 12, 320, 400 }, 344, 424, "history-many");
            for (int i = 0; i < 16; ++i)
                many.undoManager.undo();
            HistoryPanel undone (many.undoManager);
            save (undone, { 12, 12, 320, 400 }, 344, 424, "history-many-undone");
        }

        {
            auto fresh = dock();
            save (*fresh, { 12, 12, 578, 214 }, 602, 238, "random-fresh");

            auto rolled = dock();
            connectRandomDock (*rolled, processor, rng, {});
            rolled->amount.setValue (72.0);
            rolled->roll();
            save (*rolled, { 12, 12, 578, 214 }, 602, 238, "random-rolled");

            rolled->onOriginal();
            save (*rolled, { 12, 12, 578, 214 }, 602, 238, "random-original");

            auto narrow = dock();
            narrow->setOriginal (true, false);
            save (*narrow, { 12, 12, 500, 214 }, 524, 238, "random-500");
        }

        {
            ResetPanel reset;
            save (reset, { 0, 0, 1000, 640 }, 1000, 640, "reset-default");
            reset.quickRows.back().first->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            save (reset, { 0, 0, 1000, 640 }, 1000, 640, "reset-everything");
        }

        {
            RampMeter still (processor);
            processor.setPlainValue (P::ramp_shape, 0.0f);
            save (still, { 12, 12, 180, 40 }, 204, 64, "ramp-still");

            RampMeter blowing (processor);
            processor.setPlainValue (P::ramp_shape, 4.0f);
            processor.engine.rampValue.store (0.62f);
            save (blowing, { 12, 12, 180, 40 }, 204, 64, "ramp-blowing");
        }

        const std::pair<const char*, std::function<void (VellBrisancaEditor&)>> editorPanels[] {
            { "editor-history",
              [] (VellBrisancaEditor& e) {
                  applyTemplate (e.processor, getFactoryDipTemplates()[6], {});
                  clearDips (e.processor, {});
                  e.toggleHistory();
              } },
            { "editor-history-many",
              [] (VellBrisancaEditor& e) {
                  rolls (e.processor, 20);
                  e.toggleHistory();
              } },
            { "editor-random",
              [] (VellBrisancaEditor& e) {
                  e.toggleRandomDock();
                  e.randomDock->roll();
              } },
            { "editor-reset", [] (VellBrisancaEditor& e) { e.toggleResetPanel(); } },
        };
        for (const auto& [name, open] : editorPanels)
        {
            const auto file = folder.getChildFile (prefix + name + ".png");
            if (editorPicture (skin, open, file))
                std::cout << file.getFullPathName() << "\n";
            else
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
