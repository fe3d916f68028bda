// What an open editor repaints on its own: only what changed. An idle window
// asks for no repaint at all (the animated views ask only while on screen),
// and the preset display is drawn anew only when its text, bar or hover
// changes.

#include "tests/EditorTestKit.h"
#include "tests/RepaintRecorder.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/kit/Readout.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
struct ReadoutScope
{
    ReadoutScope() : saved (ui::readout()) {}
    ~ReadoutScope() { ui::readout() = saved; }
    ui::Readout saved;
};
} // namespace

TEST (EditorRepaint, AnIdlePageAsksForNoRepaint)
{
    // The pages whose widgets only show values: the live scopes and the player's
    // pictures on the other pages move on their own clocks.
    for (const int page : { VellBrisancaEditor::PageId::play, VellBrisancaEditor::PageId::grain, VellBrisancaEditor::PageId::dips })
    {
        EditorRig rig;
        rig.now = juce::Time::getMillisecondCounterHiRes();
        rig.editor->clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
        rig.editor->showPage (page);
        RepaintRecorder recorder (rig.editor->content);
        EXPECT_TRUE (recorder.settle (300)) << "page " << page << " keeps repainting";
        pumpMessages (600);
        EXPECT_FALSE (recorder.any()) << "page " << page;
    }
}

TEST (EditorRepaint, ThePresetDisplayIsDrawnAnewOnlyWhenWhatItShowsChanges)
{
    const ReadoutScope keep;
    EditorRig rig;
    auto& editor = *rig.editor;
    const auto area = ui::editorgeometry::presetDisplay;
    RepaintRecorder recorder (editor.content);
    const auto tick = [&] {
        recorder.clear();
        editor.timerCallback();
        return recorder.anyWithin (area);
    };

    tick();
    EXPECT_FALSE (tick()) << "nothing changed";

    ui::readout() = { "SIZE   140 ms", 0.4f, rig.now, &rig.processor };
    EXPECT_TRUE (tick()) << "a knob's readout appears";
    EXPECT_FALSE (tick());
    ui::readout().value = 0.5f;
    EXPECT_TRUE (tick()) << "its bar moves";

    rig.now += ui::readoutMs - 1.0;
    EXPECT_FALSE (tick());
    rig.now += 2.0;
    EXPECT_TRUE (tick()) << "the preset name returns";
    EXPECT_FALSE (tick());

    rig.processor.presetName = "Midnight Loom";
    EXPECT_TRUE (tick()) << "another preset";
    EXPECT_FALSE (tick());
}

TEST (EditorRepaint, ASkinChangeRedrawsTheButtonsTheViewsKeepAsPictures)
{
    EditorRig rig;
    auto& e = *rig.editor;
    juce::Component* kept[] = { &e.wall.zoomButton, &e.sonicMap.folderButton, e.morphView.getChildComponent (0) };
    std::vector<std::unique_ptr<RepaintRecorder>> recorders;
    for (auto* button : kept)
    {
        ASSERT_NE (button->getCachedComponentImage(), nullptr);
        recorders.push_back (std::make_unique<RepaintRecorder> (*button));
        recorders.back()->clear();
    }

    e.applySkin (currentSkin() == Skin::vell ? Skin::space : Skin::vell, false);
    for (size_t i = 0; i < recorders.size(); ++i)
        EXPECT_TRUE (recorders[i]->any()) << i;
}
