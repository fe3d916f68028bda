// The editor's layout: one canvas scaled to the window, the left-view and
// page switches and the skin switch.

#include "tests/EditorTestKit.h"
#include "ui/editor/EditorGeometry.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;
namespace geometry = vell::brisanca::ui::editorgeometry;

TEST (EditorLayout, SizeLimitsAndAspect)
{
    EditorRig rig;
    auto* constrainer = rig.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are the 1000 x 640 canvas at 0.7 and at 1.8: 700 x 448 and 1800 x 1152. Both have
    // the fixed ratio 1.5625, so neither limit forces a size the ratio forbids; change the three
    // together.
    EXPECT_EQ (constrainer->getMinimumWidth(), 700);
    EXPECT_EQ (constrainer->getMinimumHeight(), 448);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1800);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1152);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5625);
    EXPECT_TRUE (rig.editor->isResizable());
}

TEST (EditorLayout, EveryControlKeepsItsCanvasRectangleAtEveryScale)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The dock and the history panel have to be open before the table is built, because it copies
    // their pointers as they are at that moment.
    e.toggleRandomDock();
    e.toggleHistory();

    // Rectangles are in canvas units, the same at each window size. Some share a place on purpose,
    // such as the wall and the sonic map, or the pages. The bezel is the wall's rectangle grown by
    // 8 on each side: 17 - 8 = 9 and 578 + 16 = 594. Page tab 6 stands between tabs 0 and 1, so
    // index order is not screen order.
    const std::pair<juce::Component*, juce::Rectangle<int>> table[] {
        { &e.nameSpot, { 16, 10, 220, 42 } },       { &e.prevPreset, { 246, 14, 26, 28 } },
        { &e.presetDisplay, { 274, 14, 170, 28 } }, { &e.nextPreset, { 446, 14, 26, 28 } },
        { &e.loadButton, { 482, 14, 60, 28 } },     { &e.midiButton, { 548, 14, 58, 28 } },
        { &e.resetButton, { 612, 14, 64, 28 } },    { &e.randomKey, { 682, 14, 28, 28 } },
        { &e.undoButton, { 716, 14, 54, 28 } },     { &e.redoButton, { 774, 14, 54, 28 } },
        { &e.historyButton, { 834, 14, 70, 28 } },  { &e.skinButton, { 958, 15, 26, 26 } },
        { e.randomDock.get(), { 17, 343, 578, 214 } }, { e.historyPanel.get(), { 664, 86, 320, 400 } },
        { &e.leftTabs[0], { 16, 62, 110, 20 } },    { &e.leftTabs[1], { 130, 62, 130, 20 } },
        { &e.leftTabs[2], { 264, 62, 120, 20 } },   { &e.wall, { 17, 87, 578, 414 } },
        { &e.sonicMap, { 17, 87, 578, 414 } },      { &e.takeBar, { 17, 503, 578, 54 } },
        { &e.morphView, { 17, 87, 966, 470 } },     { &e.bezel, { 9, 79, 594, 430 } },
        { &e.pageTabs[0], { 612, 62, 50, 20 } },    { &e.pageTabs[6], { 663, 62, 60, 20 } },
        { &e.pageTabs[1], { 724, 62, 50, 20 } },    { &e.pageTabs[2], { 775, 62, 34, 20 } },
        { &e.pageTabs[3], { 810, 62, 44, 20 } },    { &e.pageTabs[4], { 855, 62, 44, 20 } },
        { &e.pageTabs[5], { 900, 62, 72, 20 } },    { &e.pages[0], { 612, 86, 372, 472 } },
        { &e.pages[1], { 612, 86, 372, 472 } },     { &e.pages[2], { 612, 86, 372, 472 } },
        { &e.pages[3], { 612, 86, 372, 472 } },     { &e.pages[4], { 612, 86, 372, 472 } },
        { &e.pages[5], { 612, 86, 372, 472 } },     { &e.playerPage, { 612, 86, 372, 472 } },
        { &e.keyboard, { 16, 584, 968, 44 } },
    };

    for (const auto& [width, scale] : { std::pair { 700, 0.7f }, std::pair { 1000, 1.0f }, std::pair { 1800, 1.8f } })
    {
        SCOPED_TRACE (width);
        // The height follows from the ratio, so 700 gives 448, 1000 gives 640 and 1800 gives 1152.
        e.setSize (width, juce::roundToInt ((float) width / 1.5625f));
        EXPECT_EQ (e.getHeight(), juce::roundToInt ((float) width / 1.5625f));
        EXPECT_FLOAT_EQ (geometry::canvasScale (e.getWidth()), scale);
        EXPECT_FLOAT_EQ (e.content.getTransform().mat00, scale);
        EXPECT_FLOAT_EQ (e.content.getTransform().mat11, scale);
        // The canvas keeps its own size and the scale lives in its transform alone. Laying the
        // controls out again for each window size would break this.
        EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
        for (const auto& [component, rect] : table)
        {
            ASSERT_NE (component, nullptr);
            EXPECT_EQ (onCanvas (e, *component), rect) << component->getName();
            // Asked for in floats, since scaled edges fall between pixels: at 0.7 the undo button
            // starts at 716 x 0.7 = 501.2 and is 37.8 wide.
            const auto inWindow = e.getLocalArea (component, component->getLocalBounds().toFloat());
            EXPECT_NEAR (inWindow.getX(), rect.getX() * scale, 0.01f);
            EXPECT_NEAR (inWindow.getWidth(), rect.getWidth() * scale, 0.01f);
        }
    }
}

TEST (EditorLayout, AmalgamaHidesThePageSideAndWallBringsItBack)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Start from a page other than GRAIN, so that the later switch is a real change.
    e.showPage (VellBrisancaEditor::PageId::fx);
    e.showLeft (VellBrisancaEditor::LeftView::amalgama);

    EXPECT_TRUE (e.morphView.isVisible());
    EXPECT_FALSE (e.wall.isVisible());
    EXPECT_FALSE (e.takeBar.isVisible());
    for (auto& tab : e.pageTabs)
        EXPECT_FALSE (tab.isVisible());
    for (auto& p : e.pages)
        EXPECT_FALSE (p.isVisible());
    EXPECT_FALSE (e.playerPage.isVisible());
    // With the page side hidden the bezel spans the full width, again 8 beyond its area on each
    // side: 966 + 16 = 982 and 470 + 16 = 486.
    EXPECT_EQ (e.bezel.getBounds(), juce::Rectangle<int> (9, 79, 982, 486));
    EXPECT_EQ (e.bezel.area, juce::Rectangle<float> (17, 87, 966, 470));
    EXPECT_TRUE (e.leftTabs[2].getToggleState());
    EXPECT_FALSE (e.leftTabs[0].getToggleState());

    e.showPage (VellBrisancaEditor::PageId::grain); // recorded only while AMALGAMA shows
    EXPECT_FALSE (e.pages[5].isVisible());
    // The hidden tab already carries the choice, while its page, pages[5], stays hidden until the
    // wall returns.
    EXPECT_TRUE (e.pageTabs[VellBrisancaEditor::PageId::grain].getToggleState());

    e.showLeft (VellBrisancaEditor::LeftView::wall);
    EXPECT_TRUE (e.pages[5].isVisible());
    EXPECT_TRUE (e.takeBar.isVisible());
    EXPECT_TRUE (e.pageTabs[0].isVisible());
    EXPECT_EQ (e.bezel.getBounds(), juce::Rectangle<int> (9, 79, 594, 430));
}

TEST (EditorLayout, KeyboardShowsFiveOctavesOnThirtySixWhiteKeys)
{
    EditorRig rig;
    auto& k = rig.editor->keyboard;
    // Notes 36 to 96 are five octaves of seven white keys and the closing C: 5 x 7 + 1 = 36 keys,
    // each 968 / 36 or about 26.9 wide.
    EXPECT_EQ (k.getRangeStart(), 36);
    EXPECT_EQ (k.getRangeEnd(), 96);
    EXPECT_FLOAT_EQ (k.getKeyWidth(), 968.0f / 36.0f);
    // The piano must not take the keyboard focus, or a click on it would draw the computer keys
    // away from the editor.
    EXPECT_FALSE (k.getWantsKeyboardFocus());
    EXPECT_EQ (k.getLowestVisibleKey(), 36);
    EXPECT_NEAR (k.getKeyStartPosition (96) + k.getKeyWidth(), 968.0f, 0.5f) << "the last key ends at the right edge";
    // JUCE shows its scroll buttons when the range does not fit; a slightly wider key would bring
    // them back.
    for (auto* child : k.getChildren())
        EXPECT_FALSE (child->isVisible()) << "no scroll button";
}

TEST (EditorLayout, SkinSwitchStoresOnlyWhenAsked)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto first = currentSkin();
    e.applySkin (Skin::vell, false);
    // The order counts: the space skin comes last, and the first click below must then land on a
    // skin other than `first`.
    e.applySkin (Skin::space, false);
    EXPECT_FALSE (e.settings->containsKey ("skin"));

    e.skinButton.triggerClick();
    // triggerClick posts the click as a message, so the skin has not changed until the queue is
    // pumped.
    pumpMessages();
    EXPECT_NE (currentSkin(), first);
    // The file holds 1 for the space skin and 0 for the other. The default of -1 keeps a missing
    // key from passing as 0.
    EXPECT_EQ (e.settings->getIntValue ("skin", -1), currentSkin() == Skin::space ? 1 : 0);
    // The piano holds its own copies of the colours, so a skin switch has to hand them over again.
    EXPECT_EQ (e.keyboard.findColour (juce::MidiKeyboardComponent::blackNoteColourId), palette().background);
    e.skinButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (currentSkin(), first);
    EXPECT_EQ (e.settings->getIntValue ("skin", -1), first == Skin::space ? 1 : 0);
    EXPECT_EQ (e.keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId),
               juce::Colour (palette().spaceStyle ? 0xffcfdde6u : 0xffe9e6dcu));
    // Keeps the stored skin from outliving the test. The checks above are EXPECT and not ASSERT,
    // so a failed one still reaches this line.
    editorSettingsFile().deleteFile();
}
