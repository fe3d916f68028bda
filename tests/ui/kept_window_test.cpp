// The standalone window's kept size and place: fitted to the screen it opens
// on, and carried from one editor to the next through the settings.

#include "tests/EditorTestKit.h"
#include "ui/editor/KeptWindow.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

// These rectangles are whole windows, frame included. The frame adds 8 to the width and 34 to the
// height, so 1008 x 674 holds a 1000 x 640 editor, and the limits of 708 x 482 and 1808 x 1186
// hold 700 x 448 and 1800 x 1152. All three editors have the ratio 1.5625, and it is the editor,
// not the window, that keeps it.
TEST (KeptWindow, FitsTheScreenItOpensOn)
{
    const juce::BorderSize<int> frame { 30, 4, 4, 4 };
    const juce::Rectangle<int> screen { 0, 0, 1280, 1024 };
    struct Case
    {
        const char* what;
        juce::Rectangle<int> kept, on, fitted;
    };
    // Two rows worked through: a width of 1280 leaves 1272 for the editor, whose height is then
    // 814, or 848 with the frame. A height of 700 leaves 666, which allows a width of 1040, or
    // 1048 with the frame. Where even the smallest size does not fit, it is kept and placed at the
    // screen's top left.
    const Case cases[] {
        { "inside: kept as it was", { 100, 50, 1008, 674 }, screen, { 100, 50, 1008, 674 } },
        { "larger than the screen: as large as it fits", { 0, 0, 1808, 1186 }, screen, { 0, 0, 1280, 848 } },
        { "off to the bottom right: moved in", { 2000, 900, 1008, 674 }, screen, { 272, 350, 1008, 674 } },
        { "off to the top left: moved in", { -500, -300, 1008, 674 }, screen, { 0, 0, 1008, 674 } },
        { "below the smallest size", { 10, 10, 308, 226 }, screen, { 10, 10, 708, 482 } },
        { "above the largest size", { 0, 0, 3008, 1954 }, { 0, 0, 3840, 2160 }, { 0, 0, 1808, 1186 } },
        { "a screen smaller than the smallest size", { 50, 50, 1008, 674 }, { 0, 0, 640, 480 }, { 0, 0, 708, 482 } },
        { "a short, wide screen: the height decides", { 0, 0, 1308, 866 }, { 0, 0, 1920, 700 }, { 0, 0, 1048, 700 } },
        { "a second display to the right", { 1500, 100, 1008, 674 }, { 1280, 0, 1920, 1080 }, { 1500, 100, 1008, 674 } },
        { "a display with a panel on top", { 100, 0, 1008, 674 }, { 0, 32, 1280, 992 }, { 100, 32, 1008, 674 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::fitWindow (c.kept, frame, c.on), c.fitted) << c.what;
}

// The settings outlive each editor in turn, so the only link between the first editor and the
// second is what keepSize wrote.
TEST (KeptWindow, TheNextEditorOpensAtTheKeptSizeInsideTheScreen)
{
    juce::PropertySet settings;
    {
        EditorRig rig;
        ui::openAtKeptSize (*rig.editor, settings);
        EXPECT_EQ (rig.editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 640)) << "nothing kept yet";
        rig.editor->setSize (1250, 800);
        ui::keepSize (*rig.editor, settings);
    }
    {
        EditorRig rig;
        ui::openAtKeptSize (*rig.editor, settings);
        EXPECT_EQ (rig.editor->getBounds(), juce::Rectangle<int> (0, 0, 1250, 800));
        EXPECT_FALSE (settings.containsKey ("windowX")) << "the framework centres a window with no kept place";
    }

    // Kept larger than the screen and partly off it: both fitted, the top left
    // left for the framework.
    settings.setValue ("editorWidth", 1800);
    // A place far to the right and slightly above the top, so both coordinates have to be
    // corrected.
    settings.setValue ("windowX", 5000);
    settings.setValue ("windowY", -40);
    EditorRig rig;
    ui::openAtKeptSize (*rig.editor, settings);
    // Rebuilds the outer window from the fitted editor, the frame around it and the place that
    // openAtKeptSize wrote back to the settings, so the check below covers the title bar and
    // borders too.
    const auto window = ui::standaloneFrame.addedTo (rig.editor->getBounds())
                            .withPosition (settings.getIntValue ("windowX"), settings.getIntValue ("windowY"));
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window)->userArea;
    EXPECT_TRUE (screen.contains (window)) << window.toString() << " on " << screen.toString();
    // Holds only on a display too small for an 1800 wide editor with its frame, which this test
    // takes for granted.
    EXPECT_LT (rig.editor->getWidth(), 1800);
    // The tolerance allows for sizes in whole pixels: 1272 x 814, for example, gives 1.5627.
    EXPECT_NEAR ((double) rig.editor->getWidth() / rig.editor->getHeight(), 1.5625, 0.01);
}
