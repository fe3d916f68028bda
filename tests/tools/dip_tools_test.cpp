// The DIPS page's tools on a real processor: the TEMPLATES menu and its
// handler, the save dialog, CLEAR, and the wind meter's paint.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/KitTestKit.h"
#include "tools/DipTools.h"
#include "tools/RampMeter.h"
#include "tools/UndoStepNames.h"
#include "ui/kit/Legible.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace vell::brisanca;
using vell::brisanca::ui::liveValues;

namespace
{
// A copy of the fields the tests look at, so they stay valid after the menu and its iterator are
// gone.
struct Item
{
    int id;
    juce::String text;
    bool ticked, enabled;
    bool header;
};

// Every item of a menu and its submenus, in order.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The true makes the iterator go down into submenus, so the saved templates' apply and delete
    // items both end up in this one list.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.itemID, i.text, i.isTicked, i.isEnabled, i.isSectionHeader });
    }
    return items;
}

// Returns the first item with that text, and a saved template's name can stand in the menu more
// than once. The pointer is into the list passed in, so it dies when that list is reassigned.
const Item* find (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

// No templates file and no folder in the way, whatever ran before in this process.
void freshFolder()
{
    // Clears a plain file at the folder's path or an empty folder; a folder with files in it
    // stays, so the template file is deleted separately.
    userTemplateFile().getParentDirectory().deleteFile();
    userTemplateFile().deleteFile();
}

DipTemplate named (const juce::String& name, const DipTemplate& like)
{
    auto t = like;
    t.name = name;
    return t;
}
} // namespace

// Ticks follow the live values: first a factory match, then saved copies of it, then values that
// only saved templates fit.
TEST (DipTools, MenuIdsTicksAndDelete)
{
    const auto& factory = getFactoryDipTemplates();
    auto values = applyDipTemplate (defaultValues(), factory[3]); // BREATH

    auto items = itemsOf (templateMenu (values, {}));
    ASSERT_TRUE (find (items, "FACTORY") != nullptr && find (items, "FACTORY")->header);
    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto* item = find (items, factory[i].name);
        ASSERT_NE (item, nullptr);
        // Factory ids are the index plus 1, because a menu returns 0 when it is dismissed. BREATH,
        // at index 3, has id 4.
        EXPECT_EQ (item->id, (int) i + 1);
        EXPECT_EQ (item->ticked, i == 3) << factory[i].name;
    }
    EXPECT_EQ (find (items, "SAVE CURRENT...")->id, TemplateMenuIds::save);
    EXPECT_FALSE (find (items, "DELETE")->enabled) << "nothing to delete";

    // A factory match ticks every item bearing its name, and no other saved match.
    const std::vector<DipTemplate> user { named ("SAME WIND", factory[3]), named ("BREATH", factory[3]) };
    // SAME WIND holds the same depths as BREATH but must stay unticked, since the factory match is
    // found first and its name decides.
    items = itemsOf (templateMenu (values, user));
    EXPECT_TRUE (find (items, "DELETE")->enabled);
    int ticked = 0;
    for (const auto& i : items)
    {
        ticked += i.ticked ? 1 : 0;
        EXPECT_FALSE (i.text == "SAME WIND" && i.ticked);
    }
    EXPECT_EQ (ticked, 2) << "the factory BREATH and the saved one of that name, not the delete item";

    // Without a factory match the first matching saved template is ticked.
    values[(size_t) dipSwitchRow (1) + 1] = 0.77f;
    // DIP 1 on at 0.77 moves the values away from the factory templates. Both saved ones are
    // captured from these same values, so the order of the list picks MINE.
    values[(size_t) dipSwitchRow (1)] = 1.0f;
    const std::vector<DipTemplate> mine { captureDipTemplate (values, "MINE"), captureDipTemplate (values, "MINE TOO") };
    items = itemsOf (templateMenu (values, mine));
    ticked = 0;
    for (const auto& i : items)
    {
        if (! i.ticked)
            continue;
        ++ticked;
        EXPECT_EQ (i.text, "MINE");
        // The id tells the apply item from the delete item, which bears the same text.
        EXPECT_EQ (i.id, TemplateMenuIds::userApplyId (0));
    }
    EXPECT_EQ (ticked, 1);
}

TEST (DipTools, ManyUserTemplatesNeverShareAnId)
{
    freshFolder();
    VellBrisancaProcessor p;
    std::vector<DipTemplate> user;
    // More saved templates than a small block of ids would hold. Those with the same factory base
    // are 12 apart, so their DIP 18 depths differ by 0.012, well over the 0.005 the match allows,
    // and WIND 210 can be found by its values alone.
    for (int j = 0; j < 250; ++j)
    {
        auto t = getFactoryDipTemplates()[(size_t) j % 12];
        t.name = "WIND " + juce::String (j);
        t.depths[17] = 0.001f * (float) (j + 1);
        user.push_back (t);
    }

    std::set<int> ids;
    for (const auto& item : itemsOf (templateMenu (liveValues (p), user)))
    {
        // Headers and other entries that can't be chosen carry id 0 and may share it.
        if (item.id == 0)
            continue;
        EXPECT_TRUE (ids.insert (item.id).second) << "id " << item.id << " twice";
    }
    // 12 factory items, 250 to apply, 250 to delete and SAVE CURRENT... make 513.
    EXPECT_EQ (ids.size(), 12u + 2u * 250u + 1u);

    juce::String status;
    auto sink = [&status] (const juce::String& s) { status = s; };
    handleTemplateMenu (TemplateMenuIds::userApplyId (210), p, user, sink, {});
    EXPECT_EQ (user.size(), 250u) << "applying never deletes";
    EXPECT_EQ (status, "DIPS  |  WIND 210");
    EXPECT_EQ (findDipTemplate (liveValues (p), user), "WIND 210");

    handleTemplateMenu (TemplateMenuIds::userDeleteId (210), p, user, sink, {});
    ASSERT_EQ (user.size(), 249u);
    // Deleting closes the gap, so index 210 now holds the next template. An id from a menu built
    // before the delete would point one too far.
    EXPECT_EQ (user[210].name, "WIND 211");
    EXPECT_EQ (status, "DIPS  |  WIND 210 DELETED");
    // The delete also rewrites the file, not just the list in memory.
    EXPECT_EQ (loadUserDipTemplates().size(), 249u);

    // Dismissed, unknown and out-of-range ids do nothing; SAVE CURRENT... opens the dialog.
    int dialogs = 0;
    status.clear();
    // 13 is one past the last factory id, and apply 249 is one past the last of the 249 left,
    // whose indices end at 248. The status was cleared first, so a single line sent to the sink
    // would show.
    for (int id : { 0, -1, 13, 499, 700, TemplateMenuIds::userApplyId (249), TemplateMenuIds::userDeleteId (900) })
        handleTemplateMenu (id, p, user, sink, [&dialogs] { ++dialogs; });
    EXPECT_TRUE (status.isEmpty());
    handleTemplateMenu (TemplateMenuIds::save, p, user, sink, [&dialogs] { ++dialogs; });
    EXPECT_EQ (dialogs, 1);
    EXPECT_EQ (user.size(), 249u);
}

TEST (DipTools, ApplyAndClearAreOneNamedStepEachKeepingDepths)
{
    VellBrisancaProcessor p;
    std::vector<DipTemplate> user;
    juce::String status;
    auto sink = [&status] (const juce::String& s) { status = s; };

    auto start = liveValues (p);
    start[(size_t) dipSwitchRow (2)] = 1.0f; // SCAN on at -0.4, left off by SNOWFALL
    start[(size_t) dipSwitchRow (2) + 1] = -0.4f;
    p.setValues (start, true);
    // Counted after the setup, so that the setup's own entry doesn't mix with the steps under
    // test.
    const int steps = p.undoManager.getUndoDescriptions().size();

    // Id 5 is factory index 4, SNOWFALL.
    handleTemplateMenu (5, p, user, sink, {});
    EXPECT_EQ (status, "DIPS  |  SNOWFALL");
    EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "DIPS  SNOWFALL");
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps + 1);
    auto now = liveValues (p);
    EXPECT_EQ (now[(size_t) dipSwitchRow (2)], 0.0f);
    EXPECT_FLOAT_EQ (now[(size_t) dipSwitchRow (2) + 1], -0.4f);
    EXPECT_EQ (findDipTemplate (now, getFactoryDipTemplates()), "SNOWFALL");

    // The same template again changes nothing: its line, but no new step.
    status.clear();
    handleTemplateMenu (5, p, user, sink, {});
    EXPECT_EQ (status, "DIPS  |  SNOWFALL");
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps + 1);

    // Clearing turns the shape to 0 and all 18 switches off, and leaves the rate and the depths
    // for when the DIPs are switched on again.
    clearDips (p, sink);
    EXPECT_EQ (status, "DIPS CLEARED");
    EXPECT_EQ (undoStepLabel (p.undoManager.getUndoDescription()), "DIPS CLEARED");
    now = liveValues (p);
    EXPECT_EQ (now[P::ramp_shape], 0.0f);
    EXPECT_NEAR (now[P::ramp_rate], 5.0f, 1.0e-5f) << "the rate stays";
    for (int d = 1; d <= 18; ++d)
        EXPECT_EQ (now[(size_t) dipSwitchRow (d)], 0.0f);
    EXPECT_FLOAT_EQ (now[(size_t) dipSwitchRow (4) + 1], -0.5f) << "depths stay";

    // The first undo takes back the clear, the second the template. Two are enough because
    // applying SNOWFALL again added no step.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (findDipTemplate (liveValues (p), getFactoryDipTemplates()), "SNOWFALL");
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (liveValues (p)[(size_t) dipSwitchRow (2)], 1.0f);
}

TEST (DipTools, SavingUnderTheTypedName)
{
    freshFolder();
    VellBrisancaProcessor p;
    std::vector<DipTemplate> user { getFactoryDipTemplates()[0], getFactoryDipTemplates()[1] };
    // With two templates in the list, the number offered is 3.
    EXPECT_EQ (suggestedTemplateName (user), "MY WIND 3");

    juce::String status;
    auto sink = [&status] (const juce::String& s) { status = s; };
    // The live values become FLOCK, which isn't in the user's list, so the match further down can
    // come only from the template saved here.
    applyTemplate (p, getFactoryDipTemplates()[6], sink);

    // Nothing is left of the name after trimming, so no template is added.
    saveTemplateNamed ("   ", p, user, sink);
    EXPECT_EQ (user.size(), 2u);
    // The name is trimmed and put in capitals before it is stored, and the status line shows that
    // stored form.
    saveTemplateNamed ("  soft flock ", p, user, sink);
    ASSERT_EQ (user.size(), 3u);
    EXPECT_EQ (user[2].name, "SOFT FLOCK");
    EXPECT_EQ (status, "DIPS  |  SOFT FLOCK SAVED");
    EXPECT_EQ (findDipTemplate (liveValues (p), user), "SOFT FLOCK");
    EXPECT_EQ (loadUserDipTemplates().size(), 3u);
    saveTemplateNamed ("SOFT FLOCK", p, user, sink);
    EXPECT_EQ (user.size(), 4u) << "a name already there is saved again";

    // Letters beyond ASCII are stored, listed and told in capitals too.
    const std::pair<const char*, const char*> named[] {
        { "\xc3\xa4\xc3\xb6 wind", "\xc3\x84\xc3\x96 WIND" },  // äö
        { " \xc3\xa9t\xc3\xa9 ", "\xc3\x89T\xc3\x89" },          // été
        { "gro\xc3\x9f", "GROSS" },                           // ß
    };
    // Capitals can change the length of a name: ß becomes SS, so the stored form has one letter
    // more than the typed one.
    for (const auto& [typed, stored] : named)
    {
        saveTemplateNamed (juce::String::fromUTF8 (typed), p, user, sink);
        EXPECT_EQ (user.back().name, juce::String::fromUTF8 (stored));
        EXPECT_EQ (status, "DIPS  |  " + juce::String::fromUTF8 (stored) + " SAVED");
        EXPECT_EQ (loadUserDipTemplates().back().name, juce::String::fromUTF8 (stored));
    }

    // A folder that cannot be made: the template stays listed, the line says so.
    const auto folder = userTemplateFile().getParentDirectory();
    // The earlier saves left a file in the folder, so it has to go with its contents before a
    // plain file can take its path.
    folder.deleteRecursively();
    folder.replaceWithText ("in the way");
    saveTemplateNamed ("LOST", p, user, sink);
    EXPECT_EQ (status, "DIPS  |  COULDN'T SAVE");
    // The list grows whether or not the file could be written, so the user can still apply LOST in
    // this session.
    EXPECT_EQ (user.back().name, "LOST");
    folder.deleteFile();
}

TEST (DipTools, SaveDialogOffersTheNextNameAndSavesOnSave)
{
    freshFolder();
    VellBrisancaProcessor p;
    juce::Component owner;
    owner.setBounds (0, 0, 400, 300);
    std::vector<DipTemplate> user { getFactoryDipTemplates()[0], getFactoryDipTemplates()[1] };
    juce::String status;

    // Cancel runs first. It must leave the list at two, or the second round would not be offered
    // MY WIND 3 again.
    for (const int result : { 0, 1 })
    {
        showSaveDialog (owner, p, user, [&status] (const juce::String& s) { status = s; });
        // The dialog doesn't block: showSaveDialog returns while the window is still up, so the
        // test finds it as the current modal component.
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "SAVE DIP TEMPLATE");
        EXPECT_EQ (window->getTextEditorContents ("name"), "MY WIND 3");
        window->getTextEditor ("name")->setText ("gale");
        window->exitModalState (result);
        // Ending the modal state only queues the result. The messages have to run before the
        // template is saved and the window removed.
        vell::testkit::pumpMessages();
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "the window is gone";
    }
    ASSERT_EQ (user.size(), 3u) << "CANCEL saved nothing, SAVE one";
    EXPECT_EQ (user[2].name, "GALE");
    EXPECT_EQ (status, "DIPS  |  GALE SAVED");
}

TEST (DipTools, RampMeterStillAirOrTheWindsBar)
{
    VellBrisancaProcessor p;
    ui::RampMeter meter (p);
    meter.setBounds (0, 0, 120, 40);
    const auto& f = fjord();
    // Worked out from the same colours the meter draws on, so a change of skin moves the expected
    // ink with it.
    const auto stillInk = vell::legible::reach (f.well, f.night, 5.0f);

    p.engine.rampValue.store (0.8f); // whatever the wind holds, OFF is still air
    auto image = vell::testkit::drawn (meter);
    EXPECT_GT (vell::testkit::count (image, stillInk, { 4, 8, 112, 24 }, 30), 5);
    // A stored value of 0.8 would give a long bar; with the shape off, no mist pixel may appear.
    EXPECT_EQ (vell::testkit::count (image, f.mist, { 0, 0, 120, 40 }, 2), 0);

    p.setPlainValue (P::ramp_shape, 4.0f);
    p.engine.rampValue.store (0.5f);
    image = vell::testkit::drawn (meter);
    // The track starts at 4 and is 112 wide on this meter, so a value of 0.5 ends the bar at 4 +
    // 0.5 * 112 = 60.
    EXPECT_EQ (ui::rampBarEnd (ui::rampTrack (120, 40), 0.5f), 60.0f);
    // Column 59 is the last one inside the bar. Column 60 at height 6 is above the track's top at
    // 8, where just the marker reaches, and column 70 is past both.
    EXPECT_TRUE (vell::testkit::near (image.getPixelAt (59, 20), f.mist, 2));
    EXPECT_TRUE (vell::testkit::near (image.getPixelAt (60, 6), f.mist, 2)) << "the marker stands above the track";
    EXPECT_FALSE (vell::testkit::near (image.getPixelAt (70, 20), f.mist, 10));
    EXPECT_EQ (vell::testkit::count (image, stillInk, { 4, 8, 112, 24 }, 2), 0);

    // A margin of 4 on both sides would leave a width of 6 - 8 = -2; the size stops at 0 so the
    // rectangle doesn't turn negative.
    EXPECT_EQ (ui::rampTrack (6, 10), juce::Rectangle<float> (4.0f, 8.0f, 0.0f, 0.0f)) << "narrow meters draw an empty track";
}
