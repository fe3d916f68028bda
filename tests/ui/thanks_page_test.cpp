// The acknowledgements page: its layout at the canvas size and at sizes that
// force shrinking, scrolling and lone names; the fades; hover; closing keys
// and clicks; the name spot; and what the list says.

#include "tests/KitTestKit.h"
#include "ui/editor/NameSpot.h"
#include "ui/editor/ThanksEntries.h"
#include "ui/editor/ThanksPage.h"

#include <gtest/gtest.h>

#include <map>

using namespace vell::thanks;
using namespace vell::testkit;

namespace
{
// Holds a page already shown over a plain parent, with no window behind it, so the tests call its
// handlers and paint it directly.
struct Shown
{
    // Must stay declared before the page: members are destroyed in reverse order, so the page goes
    // while the parent it sits in still exists.
    juce::Component parent;
    vell::thanks::Page page { "VELL BRISANCA" };
    int closes = 0;

    // The page fills the parent. The tests then count on 30 units less than the height for the
    // list (640 gives 610) and 80 less than the width for the column (1000 gives 920).
    explicit Shown (int w = 1000, int h = 640)
    {
        parent.setSize (w, h);
        page.showOver (parent);
    }
};

// Takes the first name's height as the size for the whole list. With no name laid out it gives 0,
// which matches none of the sizes the tests expect.
float nameSizeOf (const vell::thanks::Page& page)
{
    for (const auto& item : page.items)
        if (item.style == vell::thanks::Page::Style::name)
            return item.font.getHeight();
    return 0.0f;
}

// The name items grouped in rows by their top edge.
std::map<float, std::vector<juce::Rectangle<float>>> rowsOf (const vell::thanks::Page& page)
{
    // The key is the exact float top edge, so this works only while the names of one row share an
    // identical y. Rows come out from top to bottom, and within a row the boxes keep build order,
    // which the tests read as left to right.
    std::map<float, std::vector<juce::Rectangle<float>>> rows;
    for (const auto& item : page.items)
        if (item.style == vell::thanks::Page::Style::name)
            rows[item.bounds.getY()].push_back (item.bounds);
    return rows;
}

// Gives the first item of the style, or -1 when there is none. Callers cast the result to size_t
// and index with it, so the style has to be in the list.
int indexOf (const vell::thanks::Page& page, vell::thanks::Page::Style style)
{
    for (size_t k = 0; k < page.items.size(); ++k)
        if (page.items[k].style == style)
            return (int) k;
    return -1;
}

juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return { code, mods, 0 }; }
} // namespace

TEST (ThanksPage, LaysTheListOutOnTheCanvas)
{
    Shown s;
    const auto& page = s.page;
    // Stops the test here on an empty list, because items[0] and items[1] are read below.
    ASSERT_FALSE (page.items.empty());

    const float visible = 610.0f;
    const float nameSize = nameSizeOf (page);
    // Names shrink only as far as 11. Either the list fits the visible height, or the names are at
    // that smallest size and the rest is reached by scrolling.
    EXPECT_TRUE (page.contentHeight <= visible || nameSize == 11.0f);
    // Sizes move in half units: 12.5 doubled is 25 with no fraction, while 12.3 doubled would
    // leave 0.6.
    EXPECT_EQ (std::fmod (nameSize * 2.0f, 1.0f), 0.0f);

    // "THANK YOU" in a box as wide as the column (920, from x 40), 34 units
    // down at full name size, then moved down when the list is centred.
    const float shift = std::max (0.0f, (visible - page.contentHeight) / 2.0f);
    const auto& first = page.items[0];
    EXPECT_EQ (first.text, "THANK YOU");
    EXPECT_EQ (first.style, vell::thanks::Page::Style::heading);
    // The top offset scales with the name size, 34 at 17 and 22 at 11, but the heading's box stays
    // 18 high at either size.
    EXPECT_EQ (first.bounds, juce::Rectangle<float> (40.0f, 34.0f * nameSize / 17.0f + shift, 920.0f, 18.0f));
    EXPECT_EQ (page.items[1].text, "VELL BRISANCA exists because of these people.");

    // Every line centred on the page, in build order; rows inside the column.
    for (size_t k = 0; k < page.items.size(); ++k)
    {
        // The order sets when a line fades in, so it has to follow the position in the list
        // exactly.
        EXPECT_EQ (page.items[k].order, (float) k);
        if (page.items[k].style != vell::thanks::Page::Style::name)
        {
            EXPECT_NEAR (page.items[k].bounds.getCentreX(), 500.0f, 1.0e-3f) << page.items[k].text;
        }
    }
    for (const auto& [y, row] : rowsOf (page))
    {
        // A name's box may stand 2 units outside the column, so a row can start at 38 and end at
        // 962 and still count as inside 40 to 960.
        EXPECT_GE (row.front().getX() + 2.0f, 40.0f - 1.0e-3f);
        EXPECT_LE (row.back().getRight() - 2.0f, 960.0f + 1.0e-3f);
        EXPECT_NEAR ((row.front().getX() + row.back().getRight()) / 2.0f, 500.0f, 1.0e-3f);
    }
}

TEST (ThanksPage, ShortPagesShrinkTheNamesThenScroll)
{
    // 300 high leaves 270 for the list, too little even with names at 11, so the page has to
    // scroll.
    Shown s (1000, 300);
    auto& page = s.page;
    EXPECT_EQ (nameSizeOf (page), 11.0f);
    EXPECT_GT (page.contentHeight, 270.0f);
    EXPECT_EQ (page.footerText(), "SCROLL = MOVE   CLICK OR ESC = CLOSE");
    EXPECT_EQ (page.items[0].bounds.getY(), 34.0f * 11.0f / 17.0f); // not centred

    // The furthest the list can scroll: the part of the content that the visible 270 units can't
    // show.
    const float most = page.contentHeight - 270.0f;
    // A wheel delta of 1 is worth 160 units, and a negative delta moves down the list: -0.5
    // scrolls to 80, then 0.25 takes back 40.
    page.mouseWheelMove (mouseAt (page, { 10, 10 }, {}), { 0.0f, -0.5f, false, false, false });
    EXPECT_EQ (page.scroll, 80.0f);
    page.mouseWheelMove (mouseAt (page, { 10, 10 }, {}), { 0.0f, 0.25f, false, false, false });
    EXPECT_EQ (page.scroll, 40.0f);
    // Forty presses go well past the end. Each is still reported as used, and the scroll stops at
    // its limit instead of running on.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::pageDownKey)));
    EXPECT_EQ (page.scroll, most);
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::upKey)));
    // One arrow key press moves 120 units, measured back from the end of the list.
    EXPECT_EQ (page.scroll, most - 120.0f);
    for (int i = 0; i < 40; ++i)
        page.keyPressed (key (juce::KeyPress::pageUpKey));
    EXPECT_EQ (page.scroll, 0.0f);
    // With Shift held the arrow is not taken, so the key stays available to others and the scroll
    // does not move.
    EXPECT_FALSE (page.keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (page.scroll, 0.0f);

    // A resize keeps the scroll inside the new range.
    page.scroll = most;
    // At 2000 high the whole list fits, the scroll range becomes zero, and the old position has to
    // be pulled back to 0 by the resize alone.
    page.setSize (1000, 2000);
    EXPECT_EQ (page.scroll, 0.0f);
}

TEST (ThanksPage, TallPagesCentreTheListAndIgnoreTheWheel)
{
    Shown s (1000, 2000);
    auto& page = s.page;
    // With room to spare the names keep their full size of 17, so the heading's offset below is
    // the plain 34.
    EXPECT_EQ (nameSizeOf (page), 17.0f);
    EXPECT_EQ (page.footerText(), "CLICK OR ESC = CLOSE");

    // Half of the unused height goes above the list: content 1000 high in 1970 would move down by
    // 485.
    const float shift = (1970.0f - page.contentHeight) / 2.0f;
    EXPECT_EQ (page.items[0].bounds.getY(), 34.0f + shift);
    page.mouseWheelMove (mouseAt (page, { 10, 10 }, {}), { 0.0f, -1.0f, false, false, false });
    // The arrow key is still reported as used when there is nothing to scroll.
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (page.scroll, 0.0f);

    // Zero size lays nothing out and keeps the list.
    const auto before = page.items.size();
    page.build (0.0f, 500.0f);
    EXPECT_EQ (page.items.size(), before);
}

TEST (ThanksPage, RowsFitTheColumnAndAnOverWideNameStandsAlone)
{
    Shown s (140, 400); // a column of 60
    const auto& page = s.page;
    int lone = 0;
    for (const auto& [y, row] : rowsOf (page))
    {
        // Takes off the 2 units by which a name's box may pass the column at each end, leaving the
        // width that must fit 60.
        const float width = row.back().getRight() - row.front().getX() - 4.0f;
        // Several names may share a row only if they fit together. A name wider than the column is
        // allowed, but must be alone in its row; a lone name that fits is not counted.
        if (row.size() > 1)
            EXPECT_LE (width, 60.0f + 1.0e-3f) << "row at " << y;
        else if (width > 60.0f)
            ++lone;
    }
    EXPECT_GT (lone, 10); // most names are wider than this column
}

TEST (ThanksPage, FadesFooterAndShimmer)
{
    struct Fade
    {
        float clock, order, alpha;
    };
    // A line's fade lasts 0.6 and starts at 0.25 for order 0. Order 10 starts 0.18 later, at 0.43,
    // is half way at 0.73 and full at 1.03. The last case checks that a late line stays at 1 long
    // after its fade.
    for (const auto& f : { Fade { 0.0f, 0.0f, 0.0f }, Fade { 0.25f, 0.0f, 0.0f }, Fade { 0.55f, 0.0f, 0.5f },
                           Fade { 0.85f, 0.0f, 1.0f }, Fade { 0.43f, 10.0f, 0.0f }, Fade { 0.73f, 10.0f, 0.5f },
                           Fade { 1.03f, 10.0f, 1.0f }, Fade { 5.0f, 60.0f, 1.0f } })
        EXPECT_NEAR (fadeOf (f.clock, f.order), f.alpha, 1.0e-5f) << f.clock << " " << f.order;

    // The footer waits until 1.5, then takes 0.8 to rise to its highest alpha of 0.8: at 1.9 it is
    // half way, at 0.4.
    for (const auto& [clock, alpha] : { std::pair { 0.0f, 0.0f }, { 1.5f, 0.0f }, { 1.9f, 0.4f }, { 2.3f, 0.8f },
                                        { 9.0f, 0.8f } })
        EXPECT_NEAR (footerAlpha (clock), alpha, 1.0e-5f) << clock;

    EXPECT_EQ (glowAt (0.0f), 0.5f);
    // The glow is a fraction of the width, so at 0.5 it stands over x 500 of 1000, where the
    // shimmer peaks at 1.06. A quarter of the width away gives 0.96, and far from the glow it
    // rests at 0.86.
    EXPECT_NEAR (shimmerOf (500.0f, 1000.0f, 0.5f), 1.06f, 1.0e-6f);
    EXPECT_NEAR (shimmerOf (750.0f, 1000.0f, 0.5f), 0.96f, 1.0e-6f);
    EXPECT_EQ (shimmerOf (0.0f, 1000.0f, 0.92f), 0.86f);
}

TEST (ThanksPage, PaintsNothingBeforeTheFadeAndTheLinesAfter)
{
    Shown s;
    auto& page = s.page;
    // Layout bounds serve as pixel areas here because the page has just been shown and its scroll
    // is 0.
    const auto title = page.items[0].bounds.toNearestInt();
    const auto names = page.items[(size_t) indexOf (page, vell::thanks::Page::Style::name)].bounds.toNearestInt();

    // Pixels brighter than `level`: the backdrop stays under 0.1, heading
    // ink under 0.4, names and titles reach 0.7.
    auto brightPixels = [] (const juce::Image& image, juce::Rectangle<int> area, float level = 0.5f)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > level ? 1 : 0;
        return n;
    };

    // Before 0.25, when the first line starts to fade in, so only the backdrop may be seen.
    page.clock = 0.2f;
    auto early = drawn (page);
    EXPECT_EQ (brightPixels (early, page.getLocalBounds(), 0.3f), 0);
    EXPECT_TRUE (near (early.getPixelAt (500, 1), juce::Colour (0xff161615), 3));

    page.clock = 5.0f;
    auto later = drawn (page);
    EXPECT_EQ (brightPixels (later, title), 0); // the heading ink is dim
    // The same area has no pixel above 0.5 but many above 0.2, which shows the heading is drawn,
    // and drawn dim.
    EXPECT_GT (brightPixels (later, title, 0.2f), 20);
    EXPECT_GT (brightPixels (later, names), 20);

    // The heading's rules: 56 long, 18 units from its text on either side.
    const float half = page.items[0].font.getStringWidthFloat ("THANK YOU") / 2.0f;
    const int mid = (int) (page.items[0].bounds.getCentreY());
    // Samples the middle of each rule: 18 units of gap and then 28, half of the rule's 56, out
    // from the text's edge.
    for (int x : { juce::roundToInt (500.0f - half - 18.0f - 28.0f), juce::roundToInt (500.0f + half + 18.0f + 28.0f) })
    {
        // A thin rule may land on either of two pixel rows, so the brighter one counts. It is
        // compared with the backdrop 4 pixels higher, since the backdrop's own brightness may
        // vary.
        const float rule = std::max (later.getPixelAt (x, mid).getBrightness(), later.getPixelAt (x, mid + 1).getBrightness());
        EXPECT_GT (rule, later.getPixelAt (x, mid - 4).getBrightness() + 0.04f) << x;
    }
    // The left rule ends 74 units from the text (18 + 56), so 80 is just past it and must look
    // like the backdrop.
    const int beyond = juce::roundToInt (500.0f - half - 80.0f);
    EXPECT_LT (later.getPixelAt (beyond, mid).getBrightness(), later.getPixelAt (beyond, mid - 4).getBrightness() + 0.02f);

    // Hovering a name brightens it; a heading has no hover.
    const int name = indexOf (page, vell::thanks::Page::Style::name);
    page.mouseMove (mouseAt (page, page.items[(size_t) name].bounds.getCentre(), {}));
    EXPECT_EQ (page.hover, name);
    auto hovered = drawn (page);
    // Both pictures are taken at clock 5, so the fades and the shimmer are equal and only the
    // hover can add bright pixels.
    EXPECT_GT (brightPixels (hovered, names), brightPixels (later, names));
    page.mouseMove (mouseAt (page, page.items[0].bounds.getCentre(), {}));
    EXPECT_EQ (page.hover, -1);
    page.mouseMove (mouseAt (page, page.items[(size_t) name].bounds.getCentre(), {}));
    // Leaving the page has to clear the hover too, because no further move arrives to do it.
    page.mouseExit (mouseAt (page, { 0, 0 }, {}));
    EXPECT_EQ (page.hover, -1);
}

// The lines' masks are drawn once per layout and pixel scale: a new frame,
// a new clock or a scroll reuses them; a new scale or size draws them again,
// and the text they give stays where the lines are.
TEST (ThanksPage, MasksAreRedrawnOnlyForANewScaleOrSize)
{
    Shown s;
    auto& page = s.page;
    // Late enough for the lines to be fully faded in, so they are drawn from the first frame on.
    page.clock = 5.0f;
    drawn (page);
    EXPECT_EQ (page.maskBuilds, 1);
    page.clock = 6.0f;
    drawn (page);
    page.mouseWheelMove (mouseAt (page, { 10, 10 }, {}), { 0.0f, -0.5f, false, false, false });
    drawn (page);
    EXPECT_EQ (page.maskBuilds, 1);

    const auto large = drawn (page, 1.8f);
    EXPECT_EQ (page.maskBuilds, 2);
    drawn (page, 1.8f);
    EXPECT_EQ (page.maskBuilds, 2);
    // The title's place in pixels: its layout bounds less the scroll, then multiplied by the
    // scale. The scroll must come off before scaling, as it is in layout units.
    const auto title = (page.items[0].bounds.translated (0.0f, -page.scroll) * 1.8f).toNearestInt();
    int lit = 0;
    for (int y = title.getY(); y < title.getBottom(); ++y)
        for (int x = title.getX(); x < title.getRight(); ++x)
            lit += large.getPixelAt (x, y).getBrightness() > 0.2f ? 1 : 0;
    EXPECT_GT (lit, 40);

    s.parent.setSize (900, 600);
    // The page's bounds are set by hand after the parent's. The scale stays at 1.8, so the third
    // build can only come from the new size.
    page.setBounds (s.parent.getLocalBounds());
    drawn (page, 1.8f);
    EXPECT_EQ (page.maskBuilds, 3);
}

TEST (ThanksPage, ShowingAndClosing)
{
    juce::Component parent;
    parent.setSize (1000, 640);
    vell::thanks::Page page ("VELL BRISANCA");
    EXPECT_EQ (page.getParentComponent(), nullptr);
    EXPECT_TRUE (page.getWantsKeyboardFocus());

    page.showOver (parent);
    EXPECT_EQ (page.getParentComponent(), &parent);
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
    EXPECT_TRUE (page.isVisible());
    // No handler was given, so showOver has put in one of its own, the one that hides the page
    // below.
    ASSERT_TRUE (page.onClose != nullptr);

    // Return with a modifier is not a close; Space alone is, and hides the page.
    EXPECT_FALSE (page.keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier)));
    EXPECT_TRUE (page.isVisible());
    EXPECT_FALSE (page.keyPressed (key ('a')));
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (page.isVisible());
    // Closing only hides the page. It stays a child of its parent, ready to be shown again.
    EXPECT_EQ (page.getParentComponent(), &parent);

    // A second show restarts the fades from the top and keeps the close handler set.
    int closes = 0;
    page.onClose = [&closes] { ++closes; };
    page.clock = 4.0f;
    page.scroll = 10.0f;
    page.showOver (parent);
    EXPECT_EQ (page.clock, 0.0f);
    EXPECT_EQ (page.scroll, 0.0f);
    // Showing a page that is already a child must not add it a second time.
    EXPECT_EQ (parent.getNumChildComponents(), 1);
    // Escape, Return and a click with the right button each call the handler, and a call is not
    // held back because an earlier one was made: three closes give a count of 3.
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::returnKey)));
    page.mouseUp (mouseAt (page, { 5, 5 }, rightClick));
    EXPECT_EQ (closes, 3);
}

TEST (ThanksPage, EngravedIsTheBodyFace)
{
    const auto font = vell::thanks::Page::engraved (10.5f, 0.6f);
    // Only the typeface names are compared, so the different heights, 10.5 and 14, don't matter.
    EXPECT_EQ (font.getTypefaceName(), vell::brisanca::LookAndFeel::font (14.0f).getTypefaceName());
    EXPECT_TRUE (font.getTypefaceName().startsWith ("Saira"));
    EXPECT_EQ (font.getHeight(), 10.5f);
    EXPECT_EQ (font.getExtraKerningFactor(), 0.6f);
    EXPECT_FALSE (font.isBold() || font.isItalic());
}

TEST (ThanksPage, NameSpotTakesOnlyLeftClicksReleasedInside)
{
    NameSpot spot;
    spot.setSize (220, 42);
    int clicks = 0;
    // A click with onClick still empty has to be dropped quietly; calling an empty handler would
    // end the test.
    spot.mouseUp (mouseAt (spot, { 10, 10 }, leftClick)); // no handler yet
    spot.onClick = [&clicks] { ++clicks; };

    spot.mouseUp (mouseAt (spot, { 10, 10 }, rightClick));
    spot.mouseUp (mouseAt (spot, { 10, 10 }, ctrlClick));
    // x 230 is past the width of 220, so a press that is dragged off the spot and released there
    // does nothing.
    spot.mouseUp (mouseAt (spot, { 230, 10 }, leftClick));
    EXPECT_EQ (clicks, 0);
    spot.mouseUp (mouseAt (spot, { 10, 10 }, leftClick));
    EXPECT_EQ (clicks, 1);
}

TEST (ThanksEntries, ADedicationFourGroupsAndAClosingDedication)
{
    const auto& first = entries[0];
    EXPECT_EQ (first.kind, 4);
    // The detail is decoded first, so the length counts characters and not UTF-8 bytes.
    EXPECT_GT (juce::String::fromUTF8 (first.detail).length(), 90);
    EXPECT_EQ (std::end (entries)[-1].kind, 3);

    juce::StringArray headings;
    // Runs parallel to the headings: an entry of kind 0 adds a heading and a zero here, and each
    // entry of kind 1 after it adds one to the last count.
    std::vector<int> sizes;
    for (const auto& entry : entries)
    {
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (entry.text, 200));
        EXPECT_TRUE (juce::String (entry.text).isNotEmpty());
        if (entry.kind == 0)
        {
            headings.add (entry.text);
            sizes.push_back (0);
        }
        else if (entry.kind == 1)
        {
            // A name before the first heading would belong to no group, and back() on an empty
            // vector is undefined, so the test stops here.
            ASSERT_FALSE (sizes.empty());
            ++sizes.back();
            EXPECT_STREQ (entry.detail, "");
        }
    }
    EXPECT_EQ (headings, juce::StringArray ({ "FAMILY", "FRIENDS", "COMMUNITY", "INSPIRATION" }));
    for (int size : sizes)
        EXPECT_GT (size, 0);

}

TEST (ThanksPage, AccentedNamesAreUpperCasedToo)
{
    Shown s;
    juce::StringArray names;
    for (const auto& item : s.page.items)
        if (item.style == vell::thanks::Page::Style::name)
            names.add (item.text);
    // The list's text has to be decoded before it is put in capitals. Working on single bytes
    // would leave the accented letters in lower case.
    EXPECT_TRUE (names.contains (juce::String::fromUTF8 ("ALAIN DE CHEVEIGN\xc3\x89")));
    EXPECT_TRUE (names.contains (juce::String::fromUTF8 ("VESA V\xc3\x84LIM\xc3\x84KI")));
    EXPECT_TRUE (names.contains ("LIBFLAC"));
}
