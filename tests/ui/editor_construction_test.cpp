// The editor's construction: what it opens on, its children's order, its
// settings and its life on a real display.

#include "tests/EditorTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Lists files and folders at every depth. Links aren't followed, so a link out of the folder or
// back into it can't widen the list or make it loop.
juce::Array<juce::File> filesUnder (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
}

// The environment variable wins over the path compiled in, and an empty value counts as unset.
juce::File buildFolder()
{
    if (const auto* fromEnv = std::getenv ("VELL_BUILD_DIR"); fromEnv != nullptr && *fromEnv != 0)
        return juce::File (juce::String (fromEnv));
    return juce::File (VELL_BUILD_DIR);
}
} // namespace

TEST (EditorConstruction, OpensAndClosesOnTheDisplayTenTimes)
{
    // A real window needs a display, so without one the test is skipped rather than failed.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the test run's X server";
    const SkinScope keep (currentSkin());
    const auto driverBefore = ui::knownOpenGlDriver();
    // The driver is remembered for the whole process. Resetting it makes the first editor find it
    // out again, whatever earlier tests left behind; the old value is put back after the loop.
    ui::knownOpenGlDriver() = ui::OpenGlDriver::unknown;
    VellBrisancaProcessor processor;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The list has to be taken before the first editor opens, since the check at the end reports
    // what is in the home folder and wasn't there before.
    const auto before = filesUnder (home);

    for (int i = 0; i < 10; ++i)
    {
        // The unique_ptr owns the editor and the raw pointer is a typed view of it, so that one
        // must not be used after the reset below.
        std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
        auto* editor = dynamic_cast<VellBrisancaEditor*> (opened.get());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Showing a window posts messages, and they are handled only while the loop runs. Without
        // this the editor would close again before it had really opened.
        pumpMessages (20);
        // The first editor learns the driver once its context is made (a
        // software one drops the context); the others start from that.
        if (i == 0)
            pumpUntil ([] { return ui::knownOpenGlDriver() != ui::OpenGlDriver::unknown; });
        // The context stays attached exactly when the known driver isn't a software one, so the
        // check holds on machines with and without a graphics card.
        EXPECT_EQ (editor->openGLContext.getTargetComponent() != nullptr,
                   ui::knownOpenGlDriver() != ui::OpenGlDriver::software);
        EXPECT_TRUE (processor.onStatus != nullptr);
        opened.reset();
        // The callback is set while an editor is open and must be empty after it closes, or the
        // processor, which outlives it, would call into a destroyed object.
        EXPECT_TRUE (processor.onStatus == nullptr);
    }
    ui::knownOpenGlDriver() = driverBefore;
    juce::StringArray written;
    for (const auto& f : filesUnder (home))
        if (! before.contains (f) && ! f.isAChildOf (home.getChildFile (".cache"))
            && f != home.getChildFile (".cache")) // the desktop libraries' own caches
            written.add (f.getRelativePathFrom (home));
    EXPECT_TRUE (written.isEmpty()) << written.joinIntoString (", ").toStdString();
}

TEST (EditorConstruction, LV2DescriptionSaysTheEditorResizes)
{
    const auto base = buildFolder().getChildFile ("VellBrisanca_artefacts");
    juce::File ui;
    // The loop doesn't stop at the first match, so with several builds present the last
    // configuration in the list is the one tested.
    for (const char* config : { "Release", "RelWithDebInfo", "Debug", "MinSizeRel" })
        if (auto f = base.getChildFile (config).getChildFile ("LV2/VELL BRISANCA.lv2/ui.ttl"); f.existsAsFile())
            ui = f;
    ASSERT_TRUE (ui.existsAsFile());
    // Takes the text after the first mention of the property, so the resize feature has to be the
    // first one listed there.
    const auto optional = ui.loadFileAsString().fromFirstOccurrenceOf ("lv2:optionalFeature", false, false);
    EXPECT_TRUE (optional.trimStart().startsWith ("ui:resize")) << optional;
}

TEST (EditorConstruction, StoredSkinPicksTheSkin)
{
    struct Case
    {
        const char* stored; // the settings file's content, or nullptr for none
        Skin expected;
    };
    // Just 0 selects the vell skin. An unknown number, a missing file and an unreadable one all
    // end on the space skin.
    const Case cases[] {
        { "0", Skin::vell }, { "1", Skin::space }, { "7", Skin::space }, { nullptr, Skin::space }, { "garbage", Skin::space },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "none" : c.stored);
        editorSettingsFile().deleteFile();
        // Starts from the skin that isn't expected, so a pass can't come from a value that was
        // already there. For the stored 7, which expects space, it starts from vell.
        currentSkin() = c.expected == Skin::vell ? Skin::space : Skin::vell;
        if (c.stored != nullptr && juce::String (c.stored) == "garbage")
        {
            // The folder may not exist yet, and writing the text directly needs it.
            editorSettingsFile().getParentDirectory().createDirectory();
            editorSettingsFile().replaceWithText ("\x01\x02 not a settings file <<<");
        }
        else if (c.stored != nullptr)
            storeSkin (juce::String (c.stored).getIntValue());
        EditorRig rig;
        EXPECT_EQ (currentSkin(), c.expected);
    }
    editorSettingsFile().deleteFile();
}

TEST (EditorConstruction, OpensOnPlayAndWallWithTheBezelOnTop)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.page, VellBrisancaEditor::PageId::play);
    EXPECT_EQ (e.left, VellBrisancaEditor::LeftView::wall);
    EXPECT_TRUE (e.pageTabs[0].getToggleState());
    EXPECT_TRUE (e.leftTabs[0].getToggleState());
    EXPECT_TRUE (e.pages[0].isVisible());
    EXPECT_TRUE (e.wall.isVisible());
    EXPECT_FALSE (e.sonicMap.isVisible());
    EXPECT_FALSE (e.morphView.isVisible());
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.getHeight(), 640);

    const auto& children = e.content.getChildren();
    // In JUCE later children are drawn over earlier ones and asked first for clicks, so the last
    // place puts the bezel in front of everything else.
    EXPECT_EQ (children.getLast(), &e.bezel);
    // The index comparisons fix the stacking: the third left tab lies behind the first page and
    // the first left tab, and that one lies in front of the last page tab.
    EXPECT_LT (children.indexOf (&e.leftTabs[2]), children.indexOf (&e.pages[0]));
    EXPECT_LT (children.indexOf (&e.leftTabs[2]), children.indexOf (&e.leftTabs[0]));
    EXPECT_GT (children.indexOf (&e.leftTabs[0]), children.indexOf (&e.pageTabs[6]));

    // Both flags start true, so the two checks pass only if the call really wrote false.
    bool self = true, inner = true;
    e.bezel.getInterceptsMouseClicks (self, inner);
    EXPECT_FALSE (self);
    EXPECT_FALSE (inner);
    EXPECT_EQ (e.content.getComponentAt (juce::Point<int> (20, 90)), &e.wall) << "the bezel's corner lets the click through";

    for (auto skin : bothSkins)
    {
        const SkinScope scope (skin);
        const auto image = drawn (e.bezel);
        // The corners are mirrored: 9 from the left matches width - 10 from the right, as the last
        // column is width - 1.
        for (auto corner : { juce::Point<int> (9, 9), juce::Point<int> (e.bezel.getWidth() - 10, 9),
                             juce::Point<int> (9, e.bezel.getHeight() - 10),
                             juce::Point<int> (e.bezel.getWidth() - 10, e.bezel.getHeight() - 10) })
            EXPECT_TRUE (near (image.getPixelAt (corner.x, corner.y), palette().shade, 3)) << corner.toString();
        EXPECT_TRUE (blank (image, { 40, 40, 100, 100 })) << "the view shows through the middle";
    }
}
