// Pages, sections and the small containers: where everything goes, section
// numbers, the dimmed body, the PLAYER layers and the knobs a section reports.
#include "tests/KitTestKit.h"
#include "ui/kit/ButtonRow.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Free.h"
#include "ui/kit/LayoutGeometry.h"
#include "ui/kit/Page.h"
#include "ui/kit/Pill.h"
#include "ui/kit/PlayerPage.h"
#include "ui/kit/Stack.h"
#include "ui/views/FxScope.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;
using R = juce::Rectangle<int>;

// Checks the layout functions on bare numbers, without widgets. Sections are 8 apart: after
// heights of 120 and 60 the third starts at 196 and gets the 4 that remain of 200, and the fourth
// is held at y = 200 with no height instead of running off the page.
TEST (KitLayout, Geometry)
{
    // A page whose sections are taller than it: the last get what is left, down to 0.
    EXPECT_EQ (pageLayout (300, 200, { 120, 60, 50, 40 }),
               (std::vector<R> { { 0, 0, 300, 120 }, { 0, 128, 300, 60 }, { 0, 196, 300, 4 }, { 0, 200, 300, 0 } }));

    // Header items: defaults of 150 (one item), 100 (two items in 300), the ON cell's 64, and 64 + 100 in 584.
    EXPECT_EQ (headerLayout (416, { -1 }), (std::vector<R> { { 258, 7, 150, 21 } }));
    // Items are placed from the right: the first ends 8 before the edge, so it starts at 316 - 8 -
    // 100 = 208, and the next starts a further 6 + 100 to the left, at 102. A width of -1 asks for
    // the default.
    EXPECT_EQ (headerLayout (316, { -1, -1 }), (std::vector<R> { { 208, 7, 100, 21 }, { 102, 7, 100, 21 } }));
    EXPECT_EQ (headerLayout (316, { 64, -1 }), (std::vector<R> { { 244, 7, 64, 21 }, { 138, 7, 100, 21 } }));
    EXPECT_EQ (headerLayout (600, { 64, 100 }), (std::vector<R> { { 528, 7, 64, 21 }, { 422, 7, 100, 21 } }));
    // Too narrow for either item: the first shrinks to the 34 between the margins and the second
    // is left with no width, never a negative one.
    EXPECT_EQ (headerLayout (50, { 64, 100 }), (std::vector<R> { { 8, 7, 34, 21 }, { 8, 7, 0, 21 } }));

    // Body rows in a 416 x 130 section (inner 400 wide, body 96 high from y 30), 4 columns at least.
    const Cell fill { Cell::fill, 1 }, control { Cell::control, 1 }, gap { Cell::gap, 1 }, scope { Cell::scope, 1 };
    // Two cells still take a quarter of the width each, because the section asks for at least four
    // columns.
    EXPECT_EQ (bodyLayout (416, 130, { { fill, fill } }, 4), (std::vector<std::vector<R>> { { { 8, 30, 100, 96 }, { 108, 30, 100, 96 } } }));
    // Six cells exceed the minimum, so the columns shrink to 400 / 6 = 66 in whole pixels. The
    // sixth starts at 8 + 5 * 66 = 338, and the few pixels left over stay empty at the right.
    EXPECT_EQ (bodyLayout (416, 130, { { fill, fill, fill, fill, fill, fill } }, 4)[0][5], R (338, 30, 66, 96));
    // A gap uses up a column but gets an empty rectangle. The last cell asks for two columns,
    // starts in the fourth and is cut off at the inner right edge, so it gets 100 and not 200.
    EXPECT_EQ (bodyLayout (416, 130, { { fill, gap, fill, { Cell::fill, 2 } } }, 4),
               (std::vector<std::vector<R>> { { { 8, 30, 100, 96 }, {}, { 208, 30, 100, 96 }, { 308, 30, 100, 96 } } }));
    // A scope alone in its row takes the full width; with a neighbour, as in the next check, it
    // gets one column like any other cell.
    EXPECT_EQ (bodyLayout (416, 130, { { scope } }, 4)[0][0], R (8, 30, 400, 96));
    EXPECT_EQ (bodyLayout (416, 130, { { scope, fill } }, 4)[0][0], R (8, 30, 100, 96));
    EXPECT_EQ (bodyLayout (336, 131, { { control } }, 4)[0][0], R (12, 66, 72, 24)); // cell 80 x 97: (x + 4, y + 36)
    // Two rows share the 96 high body, so the second starts at 30 + 48 = 78.
    EXPECT_EQ (bodyLayout (416, 130, { { fill }, { fill } }, 4)[1][0], R (8, 78, 100, 48));
    EXPECT_TRUE (bodyLayout (416, 130, {}, 4).empty());

    // Numbers below 10 get a leading zero, 0 gives no text, and longer numbers are not cut.
    const std::pair<int, const char*> numbers[] { { 0, "" }, { 1, "01" }, { 9, "09" }, { 10, "10" }, { 123, "123" } };
    for (const auto& [n, text] : numbers)
        EXPECT_EQ (sectionNumber (n), text);

    const auto player = playerPageLayout (300, 400, 100);
    EXPECT_EQ (player.first, R (0, 0, 300, 100));
    // Each tab gets a third of the width less 2 on either side, and starts 6 below the first
    // section. The layers begin 4 below the 22 high tabs, at 132, and take the remaining 268.
    EXPECT_EQ (player.tabs[0], R (2, 106, 96, 22));
    EXPECT_EQ (player.tabs[1], R (102, 106, 96, 22));
    EXPECT_EQ (player.tabs[2], R (202, 106, 96, 22));
    EXPECT_EQ (player.layers, R (0, 132, 300, 268));

    // Three 24 high widgets with gaps of 6 make 84, centred in 102: they start at y = 9 and follow
    // 30 apart.
    EXPECT_EQ (stackLayout (80, 102, 3), (std::vector<R> { { 2, 9, 76, 24 }, { 2, 39, 76, 24 }, { 2, 69, 76, 24 } }));
    // The 4 wide gap comes off before the split: (100 - 4) / 2 = 48 for each button.
    EXPECT_EQ (buttonRowLayout (100, 24, 2), (std::vector<R> { { 0, 0, 48, 24 }, { 52, 0, 48, 24 } }));
    EXPECT_TRUE (stackLayout (80, 102, 0).empty());
    EXPECT_TRUE (buttonRowLayout (100, 24, 0).empty());
}

TEST (KitLayout, SectionPlacesItsWidgets)
{
    // Declared before the page, so it is destroyed after the widgets that were built on it.
    VellBrisancaProcessor p;
    Page page;
    auto& section = page.addSection ("grain", 140);
    addOnKey (section, p, P::loop_on, "Loop the sound");
    auto& chip = section.addHeader<Chip> (p, P::read, "READ");
    // Plain properties carry the layout hints: headerWidth here and span below. Both are set
    // before setSize, which is what runs the layout that reads them.
    chip.getProperties().set ("headerWidth", 100);
    auto& knob = section.add<Knob> (0, p, P::grain_size, "SIZE");
    auto& wide = section.add<Knob> (0, p, P::grain_density, "DENSITY");
    wide.getProperties().set ("span", 2);
    auto& bare = section.add<Chip> (0, p, P::grain_shape);
    auto& scope = section.add<FxScope> (1, p, FxScope::Kind::echo);
    page.setSize (600, 300);

    EXPECT_EQ (section.number, 1);
    EXPECT_EQ (section.power, (int) P::loop_on);
    EXPECT_EQ (section.header, &chip);
    EXPECT_EQ (section.getBounds(), R (0, 0, 600, 140));
    auto& onCell = *section.headers.front();
    EXPECT_EQ (onCell.getBounds(), R (528, 7, 64, 21));
    EXPECT_EQ (chip.getBounds(), R (422, 7, 100, 21));
    // The ON key is a pill inside a Free cell, so its bounds are relative to that cell and start
    // at 0, 0.
    auto* pill = dynamic_cast<Pill*> (static_cast<Free&> (onCell).owned.front().get());
    ASSERT_NE (pill, nullptr);
    EXPECT_EQ (pill->getBounds(), R (0, 0, 64, 21));
    EXPECT_EQ (pill->getButtonText(), "ON");
    EXPECT_EQ (pill->getTooltip(), "Loop the sound");

    // Body: 584 / 4 = 146 columns; rows of (132 - 26) / 2 = 53 from y 30.
    EXPECT_EQ (knob.getBounds(), R (8, 30, 146, 53));
    EXPECT_EQ (wide.getBounds(), R (154, 30, 292, 53));
    // A chip keeps the control height of 24 and is centred in its cell. The fourth column starts
    // at 446, so x = 446 + 4 = 450, and y = 30 + (53 - 24) / 2 = 44 in whole pixels.
    EXPECT_EQ (bare.getBounds(), R (450, 44, 138, 24));
    EXPECT_EQ (scope.getBounds(), R (8, 83, 584, 53));
    // Both start as true, so the check passes only if the scope really reports that it lets clicks
    // through.
    bool self = true, children = true;
    scope.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    // Knobs come in the order they were added; the chip and the scope in the same section are left
    // out.
    EXPECT_EQ (section.knobs(), (std::vector<Knob*> { &knob, &wide }));
}

TEST (KitLayout, RuleStopsBeforeTheHeaderAndDimmingSparesTheHeaderStrip)
{
    SkinScope skin (Skin::vell);
    VellBrisancaProcessor p;
    Section section ("grain");
    section.number = 3;
    auto& chip = section.addHeader<Chip> (p, P::read, "READ");
    chip.getProperties().set ("headerWidth", 100);
    addOnKey (section, p, P::loop_on, "");
    section.setSize (600, 140);
    // The leftmost header item starts at 422 and the dotted rule has to end 6 before it. The
    // drawing checks below rely on this 416.
    ASSERT_EQ (section.header->getX() - 6, 416);

    const auto dots = palette().dim.withAlpha ((juce::uint8) 0x8c);
    const auto image = drawn (section);
    EXPECT_GT (count (image, dots, { 300, 12, 110, 3 }, 2), 0);
    // These five columns, 417 to 421, are the space between the end of the rule and the header
    // item.
    EXPECT_TRUE (blank (image, { 417, 0, 5, 40 }));

    bool on = true;
    // Captures the flag by reference, so changing on below changes the answer without setting the
    // function again.
    section.active = [&on] { return on; };
    EXPECT_TRUE (blank (drawn (section), { 100, 30, 100, 100 }));
    on = false;
    const auto dimmed = drawn (section);
    // Row 27 is the last of the header strip and stays clear; the shade starts at row 28 and
    // reaches the bottom row, 139. The header stays readable while the body is dimmed.
    EXPECT_EQ (dimmed.getPixelAt (100, 27).getAlpha(), 0);
    EXPECT_TRUE (near (dimmed.getPixelAt (100, 28), palette().shade.withAlpha ((juce::uint8) 0x8c), 1));
    EXPECT_TRUE (near (dimmed.getPixelAt (100, 139), palette().shade.withAlpha ((juce::uint8) 0x8c), 1));
}

// Only knobs added straight to the section are reported. The one inside the Free cell is not, even
// though it is a real knob on the same section.
TEST (KitLayout, KnobsSkipsKnobsNestedInCells)
{
    VellBrisancaProcessor p;
    Section section ("euclid");
    auto& cell = section.add<Free> (0);
    cell.add<Knob> (p, P::euc1_steps, "STEPS");
    auto& stack = section.add<Stack> (0);
    stack.add<Chip> (p, P::take_sync, "SYNC");
    stack.add<Pill> (p, P::loop_on, "LOOP");
    auto& own = section.add<Knob> (1, p, P::euclid_chance, "CHANCE");
    EXPECT_EQ (section.knobs(), (std::vector<Knob*> { &own }));
}

TEST (KitLayout, PlayerPageLayersAndTabs)
{
    VellBrisancaProcessor p;
    PlayerPage page;
    const char* tips[] { "CHORDS: progressions from the chord engine, played by the grains",
                         "EUCLID: four rings of steps, the pulses spread as evenly as they go",
                         "REMOLINO: sparks whirling in the vortex; a note at every ledge they cross" };
    const char* texts[] { "CHORDS", "EUCLID", "REMOLINO" };
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ (page.layerTabs[k].getButtonText(), texts[k]);
        EXPECT_EQ (page.layerTabs[k].getTooltip(), tips[k]);
        EXPECT_EQ (page.layerTabs[k].getProperties()["style"].toString(), "tab");
    }

    // The layout has to cope with a page that has no sections, since the size can arrive before
    // they are added.
    page.setSize (300, 400); // no sections yet: nothing happens
    for (const char* title : { "PLAYER", "CHORDS", "EUCLID", "REMOLINO" })
        page.addSection (title, 100);
    // Adding sections does not place them and the size has not changed, so the layout is run
    // directly.
    page.resized();
    EXPECT_EQ (page.layerTabs[1].getBounds(), R (102, 106, 96, 22));
    // The three layers all get this same rectangle on top of each other, so exactly one of them
    // may be visible at a time.
    EXPECT_EQ (page.sections[3].first->getBounds(), R (0, 132, 300, 268));

    // Section 0 stays above the tabs and is not a layer, so section i stands for layer i - 1.
    const auto shown = [&page] {
        std::vector<int> visible;
        for (size_t i = 1; i < page.sections.size(); ++i)
            if (page.sections[i].first->isVisible())
                visible.push_back ((int) i - 1);
        return visible;
    };
    const auto toggled = [&page] {
        std::vector<int> on;
        for (int j = 0; j < 3; ++j)
            if (page.layerTabs[(size_t) j].getToggleState())
                on.push_back (j);
        return on;
    };
    EXPECT_EQ (shown(), std::vector<int> { 0 });
    // Pairs of the layer asked for and the one expected: -1 is brought up to 0 and 7 down to 2.
    const std::pair<int, int> cases[] { { -1, 0 }, { 7, 2 }, { 1, 1 }, { 2, 2 } };
    for (const auto& [asked, layer] : cases)
    {
        page.showLayer (asked);
        EXPECT_EQ (page.layer, layer);
        EXPECT_EQ (shown(), std::vector<int> { layer });
        EXPECT_EQ (toggled(), std::vector<int> { layer });
        EXPECT_TRUE (page.sections[0].first->isVisible());
    }

    // triggerClick only posts the click, so the messages have to be pumped before the page can
    // react.
    page.layerTabs[0].triggerClick();
    pumpMessages();
    EXPECT_EQ (page.layer, 0);
    page.resized(); // the stored layer stays
    EXPECT_EQ (shown(), std::vector<int> { 0 });
}

// The same numbers as in the geometry test, now reached through real widgets: they are added
// first, and setting the container's size then places them.
TEST (KitLayout, ContainersPlaceTheirWidgets)
{
    VellBrisancaProcessor p;
    Stack stack;
    auto& sync = stack.add<Chip> (p, P::take_sync, "SYNC");
    auto& bars = stack.add<Chip> (p, P::take_bars);
    auto& loop = stack.add<Pill> (p, P::loop_on, "LOOP");
    stack.setSize (80, 102);
    EXPECT_EQ (sync.getBounds(), R (2, 9, 76, 24));
    EXPECT_EQ (bars.getBounds(), R (2, 39, 76, 24));
    EXPECT_EQ (loop.getBounds(), R (2, 69, 76, 24));

    ButtonRow row;
    auto& apply = row.add ("APPLY", "Apply the template");
    auto& save = row.add ("SAVE", "Save the template");
    row.setSize (100, 24);
    EXPECT_EQ (apply.getBounds(), R (0, 0, 48, 24));
    EXPECT_EQ (save.getBounds(), R (52, 0, 48, 24));
    EXPECT_EQ (save.getTooltip(), "Save the template");

    Free free;
    auto& knob = free.add<Knob> (p, P::euc1_steps, "STEPS");
    knob.setBounds (5, 5, 10, 10);
    // Without a layout function the cell leaves its widgets where they were put.
    free.setSize (200, 100); // no layout: nothing is placed
    EXPECT_EQ (knob.getBounds(), R (5, 5, 10, 10));
    // Assigning the function moves nothing by itself. The next line uses a different height
    // because setting the same size again would not run the layout.
    free.layout = [] (Free& f) { f.owned.front()->setBounds (f.getLocalBounds().reduced (10)); };
    free.setSize (200, 120);
    EXPECT_EQ (knob.getBounds(), R (10, 10, 180, 100));

    // Empty containers must take a size too, where a width shared among no buttons must not end in
    // a division by zero.
    Stack empty;
    ButtonRow none;
    empty.setSize (80, 100);
    none.setSize (80, 100);
    EXPECT_EQ (empty.getNumChildComponents() + none.getNumChildComponents(), 0);
}
