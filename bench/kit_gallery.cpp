// Paints every widget of the kit in both skins into PNG files, for looking at
// by eye:
//
//   kit_gallery FOLDER
//
// writes FOLDER/<skin>-<sheet>.png for the skins "vell" and "space", at two
// pixels a unit, and the knobs once more at one (<skin>-knobs-1x.png). Needs
// no display: everything is painted straight into images. It also says which
// DIP row draws its name onto its card's outline, and fails when one does.

#include "bench/GalleryFiles.h"
#include "engine/BrisancaParams.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/DipNameRoom.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/DipRow.h"
#include "ui/kit/IconKey.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/MidiMenu.h"
#include "ui/kit/Page.h"
#include "ui/kit/Pill.h"
#include "ui/kit/PlayerPage.h"
#include "ui/kit/SkinButton.h"
#include "ui/kit/SpringTab.h"
#include "ui/kit/Stack.h"
#include "ui/views/FxScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
// A sheet of captioned cells on the canvas colour: child components, or cells
// painted by a callable.
class Sheet : public juce::Component
{
public:
    Sheet (int w, int h) { setSize (w, h); }

    // Builds a W from args, shows it at area and hands it back for further set-up. The sheet owns
    // it through a heap pointer, so the reference stays valid while owned grows and ends with the
    // sheet. The caption sits in the 16 units above area, so a cell needs that much room over it.
    template <typename W, typename... Args>
    W& place (juce::Rectangle<int> area, const juce::String& caption, Args&&... args)
    {
        // owned holds plain Component pointers. The element was built as a W in this same
        // expression, so the cast only restores the type it already has.
        auto& widget = *static_cast<W*> (owned.emplace_back (std::make_unique<W> (std::forward<Args> (args)...)).get());
        widget.setBounds (area);
        addAndMakeVisible (widget);
        captions.push_back ({ area, caption });
        return widget;
    }

    // A widget the sheet keeps alive without showing it.
    template <typename W>
    W& keep()
    {
        return *static_cast<W*> (owned.emplace_back (std::make_unique<W>()).get());
    }

    // Stores a callable that paints one cell in the sheet's coordinates. It runs later and once
    // for each picture written, so whatever it captures by reference must live until the sheet's
    // last painting.
    void draw (juce::Rectangle<int> area, const juce::String& caption,
               std::function<void (juce::Graphics&, juce::Rectangle<int>)> paintCell)
    {
        cells.push_back ({ area, std::move (paintCell) });
        captions.push_back ({ area, caption });
    }

    // Fills the canvas, then draws the captions, then the painted cells. JUCE paints child
    // components after this method, so placed widgets land on top of all three.
    void paint (juce::Graphics& g) override
    {
        const auto& p = palette();
        g.fillAll (p.background);
        for (const auto& [area, caption] : captions)
        {
            g.setColour (p.dim);
            g.setFont (LookAndFeel::font (11.0f));
            // A caption gets at least 120 units of width, so the text over a small cell, such as a
            // 30-unit key, is not cut to the width of the key. It is 14 high and starts 16 above
            // the cell, which leaves a gap of 2.
            g.drawText (caption, area.getX(), area.getY() - 16, std::max (area.getWidth(), 120), 14,
                        juce::Justification::centredLeft, true);
        }
        for (const auto& [area, paintCell] : cells)
        {
            // Cell callables may move the origin, as drawButton does. Restoring the state after
            // each one undoes both that move and the clip, so the next cell starts again from the
            // sheet's own coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            paintCell (g, area);
        }
    }

    ~Sheet() override
    {
        // Removes the widgets newest first, so none outlives one that was made before it. A vector
        // left to its own destructor promises no such order.
        while (! owned.empty())
            owned.pop_back();
    }

private:
    // Holds both the widgets shown by place and the hidden ones from keep; only the former are
    // children of the sheet.
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> captions;
    std::vector<std::pair<juce::Rectangle<int>, std::function<void (juce::Graphics&, juce::Rectangle<int>)>>> cells;
};

// Sets up a button for one look and one state and returns the same button. The style travels as a
// component property, and the toggle state is set without notifying listeners.
juce::TextButton& styled (juce::TextButton& b, const char* style, bool toggles, bool on, bool enabled = true)
{
    b.getProperties().set ("style", style);
    b.setClickingTogglesState (toggles);
    b.setToggleState (on, juce::dontSendNotification);
    b.setEnabled (enabled);
    return b;
}

// A text button drawn by the look at `area` in a given hover and press state.
void drawButton (LookAndFeel& look, juce::TextButton& b, juce::Graphics& g, juce::Rectangle<int> area, bool over,
                 bool down)
{
    // The look draws a button at the origin in the button's own size, so the size is set and the
    // origin moved on every call. One button serves two cells of different widths, and whichever
    // cell is painted last leaves its size behind.
    b.setSize (area.getWidth(), area.getHeight());
    g.setOrigin (area.getPosition());
    // Hover and press are passed straight to the look, so these states can be drawn without a
    // mouse and without changing the button itself.
    look.drawButtonBackground (g, b, {}, over, down);
    look.drawButtonText (g, b, over, down);
}

// Lays out each variant twice, 80 and 130 wide, from one hidden button. The button is never a
// child of the sheet, so it appears only where the cells draw it.
void buttons (Sheet& s, LookAndFeel& look)
{
    struct Variant
    {
        const char* caption;
        const char* text;
        const char* style;
        bool toggles, on, enabled, over, down;
    };
    static const Variant variants[] {
        { "pill lamp on", "LOOP", "pill", true, true, true, false, false },
        { "pill lamp off", "WARP", "pill", true, false, true, false, false },
        { "pill hover", "HOLD", "pill", true, false, true, true, false },
        { "pill pressed", "HOLD", "pill", true, false, true, true, true },
        { "pill disabled", "HOLD", "pill", true, false, false, false, false },
        { "plain, no lamp", "APPLY", "pill", false, false, true, false, false },
        { "plain disabled", "APPLY", "pill", false, false, false, false, false },
        { "acid lamp on", "TAKE", "acid", true, true, true, false, false },
        { "acid lamp off", "TAKE", "acid", true, false, true, false, false },
        { "icon", "<", "icon", false, false, true, false, false },
        { "icon hover", ">", "icon", false, false, true, true, false },
        { "tab on", "PLAY", "tab", true, true, true, false, false },
        { "tab off", "GRAIN", "tab", true, false, true, false, false },
        { "tab hover", "SHORE", "tab", true, false, true, true, false },
        { "preset (draws nothing)", "INIT", "preset", false, false, true, false, false },
    };
    const int widths[] { 80, 130 };
    for (size_t i = 0; i < std::size (variants); ++i)
    {
        const auto& v = variants[i];
        auto& b = styled (s.keep<juce::TextButton>(), v.style, v.toggles, v.on, v.enabled);
        b.setButtonText (v.text);
        for (int k = 0; k < 2; ++k)
        {
            // Eight variants fill a column, then the next column starts 330 further right. For i =
            // 9 that is column 1, row 1, so its cells start at x 346 and 506, both at y 86.
            const juce::Rectangle<int> area (16 + k * 160 + (int) (i / 8) * 330, 30 + (int) (i % 8) * 56, widths[k], 28);
            // The button is captured by reference because the sheet owns it for as long as the
            // cell exists. The variant is copied, so the cell keeps its own hover and press flags.
            s.draw (area, v.caption, [&look, &b, v] (juce::Graphics& g, juce::Rectangle<int> a) {
                drawButton (look, b, g, a, v.over, v.down);
            });
        }
    }
}

// Places each variant at two sizes, one above the other, all bound to the given processor. The
// parameter values, the learn target and the link set here stay in that processor for the sheets
// built after this one.
void knobs (Sheet& s, VellBrisancaProcessor& p)
{
    struct Variant
    {
        const char* caption;
        int param;
        const char* label;
        float value; // plain
        double modPos;
        bool enabled;
    };
    const Variant variants[] {
        { "at its start", P::grain_size, "SIZE", 5.0f, -1.0, true },
        { "turned", P::grain_density, "DENSITY", 60.0f, -1.0, true },
        { "bipolar at centre", P::grain_pitch, "PITCH", 0.0f, -1.0, true },
        { "bipolar turned down", P::tune, "TUNE", -30.0f, -1.0, true },
        { "modPos 0.7", P::position, "POSITION", 0.3f, 0.7, true },
        { "disabled", P::scan, "SCAN", 0.6f, 0.2, false },
        { "learning", P::spray, "SPRAY", 0.4f, -1.0, true },
        { "CC badge", P::level, "LEVEL", 0.7f, -1.0, true },
    };
    // Puts SPRAY into learning and links one controller slot to LEVEL for the two captioned cells.
    // A link holds the parameter index plus one, while learnTarget holds the plain index.
    p.midiMap->learnTarget.store (P::spray);
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 74)].store (P::level + 1);
    int i = 0;
    for (const auto& v : variants)
    {
        for (const auto size : { juce::Point<int> (60, 80), juce::Point<int> (84, 100) })
        {
            const juce::Rectangle<int> area (16 + i * 100, size.x == 60 ? 30 : 140, size.x, size.y);
            auto& knob = s.place<Knob> (area, v.caption, p, v.param, v.label);
            // The table gives plain values such as 60 for DENSITY, but the host call takes a
            // normalised 0..1 value, hence the conversion through the parameter's own range. Both
            // sizes of a knob share one parameter, so the second pass sets the same value again.
            p.params[(size_t) v.param]->setValueNotifyingHost (p.params[(size_t) v.param]->convertTo0to1 (v.value));
            // Written directly as a slider property, so the picture shows a chosen modulation
            // position without any audio running.
            knob.slider.getProperties().set ("modPos", v.modPos);
            knob.setEnabled (v.enabled);
        }
        ++i;
    }
    // After the loop i is 8, so this narrow knob takes the next free column, at x 816. It shares
    // SPRAY with the learning cell above, to show that state in only 50 units of width.
    s.place<Knob> ({ 16 + i * 100, 30, 50, 74 }, "learning, narrow", p, P::spray, "SPRAY");
}

// Mixes real widgets with cells painted by the static helpers of the look. The sliders belong to
// no parameter; their ranges and values come from the table.
void sliders (Sheet& s, VellBrisancaProcessor& p, LookAndFeel& look)
{
    const std::tuple<const char*, double, double, double, bool> cases[] {
        { "0..1 at 0.3", 0.0, 1.0, 0.3, true },
        { "-1..1 at 0.5", -1.0, 1.0, 0.5, true },
        { "-1..1 at -0.4", -1.0, 1.0, -0.4, true },
        { "-1..1 disabled", -1.0, 1.0, 0.5, false },
    };
    int row = 0;
    for (const auto& [caption, lo, hi, value, enabled] : cases)
    {
        auto& slider = s.place<juce::Slider> ({ 16, 30 + row * 44, 200, 20 }, caption);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The range has to come before the value, because a slider limits its value to the current
        // range. With the default range still in place, -0.4 would be cut to 0.
        slider.setRange (lo, hi);
        slider.setValue (value);
        slider.setEnabled (enabled);
        ++row;
    }

    const std::tuple<const char*, bool, int> lamps[] { { "lamp on", true, 9 }, { "lamp off", false, 9 },
                                                      { "acid lamp", true, 10 }, { "large lamp", true, 9 } };
    int k = 0;
    for (const auto& [caption, on, role] : lamps)
    {
        // The last lamp differs from the first only in its size, which is picked by its position
        // in the table. Adding a lamp before it would move the large size to another entry.
        const float size = k == 3 ? 8.0f : 5.0f;
        // The structured bindings are copied into captures of their own, since the callable
        // outlives this loop. The palette is fetched at painting time; role 10 selects accent2 and
        // any other value accent.
        s.draw ({ 250 + k * 70, 30, 60, 24 }, caption, [on = on, role = role, size] (juce::Graphics& g, juce::Rectangle<int> a) {
            const auto& pal = palette();
            LookAndFeel::drawLed (g, a.getCentre().toFloat(), on, role == 10 ? pal.accent2 : pal.accent, size);
        });
        ++k;
    }

    s.draw ({ 250, 90, 300, 26 }, "rule label with badge", [] (juce::Graphics& g, juce::Rectangle<int> a) {
        LookAndFeel::drawRuleLabel (g, (float) a.getX(), (float) a.getCentreY(), (float) a.getRight(), "04", "grain");
    });
    s.draw ({ 250, 140, 300, 26 }, "rule label, no badge", [] (juce::Graphics& g, juce::Rectangle<int> a) {
        LookAndFeel::drawRuleLabel (g, (float) a.getX(), (float) a.getCentreY(), (float) a.getRight(), {}, "history");
    });
    s.draw ({ 250, 200, 300, 130 }, "titled panel", [] (juce::Graphics& g, juce::Rectangle<int> a) {
        LookAndFeel::drawPanel (g, a.toFloat(), 2.0f, "random");
        g.setColour (palette().ink);
        g.setFont (LookAndFeel::font (13.0f));
        g.drawText ("AMOUNT  40%", a.reduced (14).withTrimmedTop (30), juce::Justification::topLeft);
    });

    auto& key = s.place<IconKey> ({ 16, 230, 30, 30 }, "dice key", "random");
    key.setToggleState (false, juce::dontSendNotification);
    auto& open = s.place<IconKey> ({ 90, 230, 30, 30 }, "dice, dock open", "random");
    open.setToggleState (true, juce::dontSendNotification);
    s.place<SkinButton> ({ 16, 300, 30, 30 }, "skin button", "skin");
    auto& wall = s.place<SpringTab> ({ 16, 360, 96, 22 }, "spring tabs", "WALL");
    auto& shore = s.place<SpringTab> ({ 116, 360, 96, 22 }, "", "SHORE");
    for (auto* tab : { &wall, &shore })
        tab->getProperties().set ("style", "tab");
    wall.setToggleState (true, juce::dontSendNotification);
    // Forces the hover state on the button itself, because this is a live widget that paints from
    // its own state, unlike the cells drawn through drawButton.
    shore.setState (juce::Button::buttonOver);
    juce::ignoreUnused (p, look);
}

void chipsAndDips (Sheet& s, VellBrisancaProcessor& p)
{
    s.place<Chip> ({ 16, 30, 120, 24 }, "chip with caption", p, P::read, "READ");
    s.place<Chip> ({ 156, 30, 72, 24 }, "chip, no caption", p, P::warp_mode);
    s.place<Chip> ({ 246, 30, 150, 24 }, "long choice", p, P::echo_div, "TIME");
    // Takes the plain choice index 14 through the parameter's range to the normalised value. It is
    // set before the chip is built, so the chip starts out with it.
    p.params[P::fx1_type]->setValueNotifyingHost (p.params[P::fx1_type]->convertTo0to1 (14.0f));
    s.place<Chip> ({ 416, 30, 76, 24 }, "narrow chip", p, P::fx1_type, "TYPE");

    auto& on = s.place<Pill> ({ 16, 90, 64, 21 }, "ON pill", p, P::echo_on, "ON");
    // An on/off parameter needs no conversion, as 1.0 is already the normalised top. The value
    // stays in the processor, so the echo section of the later pages sheet finds echo_on set as
    // well.
    p.params[P::echo_on]->setValueNotifyingHost (1.0f);
    juce::ignoreUnused (on);
    s.place<Pill> ({ 100, 90, 76, 24 }, "LOOP off", p, P::loop_on, "LOOP");
    auto& held = s.place<Pill> ({ 196, 90, 76, 24 }, "HOLD disabled", p, P::hold, "HOLD");
    held.setEnabled (false);

    // A sample of five rows in mixed states: 0 and 16 are switched on below, 16 also with a
    // negative depth of -0.25, and the other three keep the processor's state.
    const int shown[] { 0, 5, 10, 16, 17 };
    p.params[(size_t) dipOnParam (0)]->setValueNotifyingHost (1.0f);
    p.params[(size_t) dipOnParam (16)]->setValueNotifyingHost (1.0f);
    p.params[(size_t) dipDepthParam (16)]->setValueNotifyingHost (p.params[(size_t) dipDepthParam (16)]->convertTo0to1 (-0.25f));
    int k = 0;
    for (const int d : shown)
        s.place<DipRow> ({ 16 + k++ * 63, 150, 59, 115 }, k == 0 ? "DIP rows" : "", p, d);
}

// All eighteen DIP rows as the DIPS page holds them, off above and on below.
void everyDipRow (Sheet& s, VellBrisancaProcessor& off, VellBrisancaProcessor& on)
{
    // A parameter holds one value at a time, so showing both states in one picture takes two
    // processors. The last column starts at 16 + 17 * 63 = 1087 and ends at 1146, inside the
    // sheet's 1160.
    for (int d = 0; d < 18; ++d)
    {
        off.params[(size_t) dipOnParam (d)]->setValueNotifyingHost (0.0f);
        on.params[(size_t) dipOnParam (d)]->setValueNotifyingHost (1.0f);
        s.place<DipRow> ({ 16 + d * 63, 30, 59, 115 }, d == 0 ? "every DIP row, off" : "", off, d);
        s.place<DipRow> ({ 16 + d * 63, 175, 59, 115 }, d == 0 ? "and on" : "", on, d);
    }
}

// Says which DIP rows of `sheet` draw their name onto the card's outline, at
// the window's scales; the number of them.
int namesOnOutline (Sheet& sheet, LookAndFeel& look)
{
    // Counts row and scale pairs, not rows: a row whose name touches at all four scales adds four.
    // Each row is painted alone into an image of its own size, such as 59 x 115 units at 1.25,
    // which gives 74 x 144 pixels.
    int touching = 0;
    for (auto* child : sheet.getChildren())
        if (auto* row = dynamic_cast<DipRow*> (child))
            for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
            {
                // write takes the look off the sheet when it finishes, so a row can no longer
                // inherit it and gets it directly here. It is taken off again after painting.
                row->setLookAndFeel (&look);
                juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) row->getWidth() * scale),
                                   juce::roundToInt ((float) row->getHeight() * scale), true);
                {
                    // The inner scope ends the Graphics before the pixels are examined, since a
                    // native drawing context may finish its work only when it is destroyed.
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    row->paintEntireComponent (g, false);
                }
                row->setLookAndFeel (nullptr);
                if (const auto at = vell::testkit::nameOnOutline (image, row->getWidth(), scale))
                {
                    // The row does not say which half of the sheet it is in, so its height tells:
                    // everyDipRow puts the off rows at y 30 and the on rows at y 175. Moving them
                    // across 100 would swap the words in this message.
                    std::cout << "DIP " << dipNames[row->dip] << (row->getY() > 100 ? " on" : " off") << " at " << scale
                              << ": its name reaches the outline at " << at->toString() << "\n";
                    ++touching;
                }
            }
    return touching;
}

// Paints menus as still pictures by walking their items and calling the look for each, so no popup
// window opens.
void menus (Sheet& s, VellBrisancaProcessor& p, LookAndFeel& look)
{
    // Reuses the controller slot that the knobs sheet gave to LEVEL, so that link now points to
    // POSITION. Both stores come before midiMenu is called, because the menu is built once and
    // only painted later.
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (1, 74)].store (P::position + 1);
    p.midiMap->learnTarget.store (P::level);
    // Stacks the items downwards from the border, each as high as the look asks for, across the
    // full width of the cell. Separator, disabled and submenu flags are passed as constants, so
    // only highlight and tick vary between items. Rows beyond the cell's bottom are clipped by the
    // sheet.
    const auto drawMenu = [&look] (juce::Graphics& g, juce::Rectangle<int> area, const juce::PopupMenu& menu, int highlighted) {
        g.setOrigin (area.getPosition());
        look.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
        int y = look.getPopupMenuBorderSize();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            // Only the height is used; the ideal width is ignored in favour of the cell's. The -1
            // means that no standard item height is imposed.
            look.getIdealPopupMenuItemSize (item.text, false, -1, w, h);
            const juce::Rectangle<int> row (0, y, area.getWidth(), h);
            if (item.isSectionHeader)
                look.drawPopupMenuSectionHeader (g, row, item.text);
            else
                look.drawPopupMenuItem (g, row, false, true, item.itemID == highlighted, item.isTicked, false, item.text,
                                        {}, nullptr, nullptr);
            y += h;
        }
    };
    const auto learn = midiMenu (p, P::position);
    // The helper and the menu are captured by copy, because both are locals of this function and
    // the cell is painted after it has returned. The highlight goes by item ID, not by position in
    // the list.
    s.draw ({ 16, 30, 440, 130 }, "MIDI-learn menu", [drawMenu, learn] (juce::Graphics& g, juce::Rectangle<int> a) {
        drawMenu (g, a, learn, 2);
    });
    auto& chip = s.place<Chip> ({ 480, 30, 120, 24 }, "chip and its menu", p, P::read, "READ");
    const auto choices = chip.menu();
    s.draw ({ 480, 62, 160, 96 }, "", [drawMenu, choices] (juce::Graphics& g, juce::Rectangle<int> a) {
        drawMenu (g, a, choices, 2);
    });
}

void page (Sheet& s, VellBrisancaProcessor& p)
{
    auto& pg = s.place<Page> ({ 16, 30, 372, 472 }, "372 x 472 page");
    auto& echo = pg.addSection ("echo", 200);
    addOnKey (echo, p, P::echo_on, "Echo on or off");
    echo.addHeader<Chip> (p, P::echo_div, "TIME");
    echo.add<Knob> (0, p, P::echo_mix, "MIX");
    echo.add<Knob> (0, p, P::echo_feedback, "FEEDBACK");
    echo.add<Knob> (0, p, P::echo_tone, "TONE");
    echo.add<Knob> (0, p, P::echo_wow, "WOW");
    echo.add<FxScope> (1, p, FxScope::Kind::echo);

    auto& space = pg.addSection ("space", 130);
    addOnKey (space, p, P::space_on, "Space on or off");
    space.addHeader<Chip> (p, P::space_type, "TYPE");
    space.add<Knob> (0, p, P::space_mix, "MIX");
    space.add<Knob> (0, p, P::space_size, "SIZE");
    space.add<Knob> (0, p, P::space_decay, "DECAY");
    space.add<Chip> (0, p, P::space_type);
    // Answers false whatever space_on holds, so this section's active test fails regardless of the
    // processor's state.
    space.active = [] { return false; };

    auto& read = pg.addSection ("read", 126);
    read.addHeader<Chip> (p, P::read, "READ");
    auto& stack = read.add<Stack> (0);
    stack.add<Chip> (p, P::take_sync, "SYNC");
    stack.add<Chip> (p, P::take_bars, "BARS");
    stack.add<Pill> (p, P::warp_on, "WARP");
    read.add<Knob> (0, p, P::start, "START");
    read.add<Knob> (0, p, P::end, "END");
    // place set the page's bounds while it had no sections yet. Calling resized once more lays out
    // what has been added since; the player page below needs the same.
    pg.resized();

    auto& player = s.place<PlayerPage> ({ 420, 30, 372, 472 }, "PLAYER page");
    auto& top = player.addSection ("player", 130);
    addOnKey (top, p, P::chords_on, "Player on or off");
    top.add<Knob> (0, p, P::player_gate, "GATE");
    top.add<Knob> (0, p, P::player_human, "HUMAN");
    top.add<Chip> (0, p, P::player_scale);
    auto& chords = player.addSection ("chords", 300);
    chords.addHeader<Chip> (p, P::chord_style, "STYLE");
    chords.add<Knob> (0, p, P::chord_bright, "BRIGHT");
    chords.add<Knob> (0, p, P::chord_tension, "TENSION");
    chords.add<Knob> (0, p, P::chord_mystery, "MYSTERY");
    player.addSection ("euclid", 300).add<Knob> (0, p, P::euclid_chance, "CHANCE");
    player.addSection ("remolino", 300).add<Knob> (0, p, P::rem_sparks, "SPARKS");
    player.resized();
}

// Paints the whole sheet, children included, into an image and returns whether the PNG was
// written. The look is set on the sheet so that the widgets inherit it, and removed afterwards so
// that none of them still refers to it. The sheet itself is unchanged and can be written again at
// another scale.
bool write (Sheet& sheet, LookAndFeel& look, const juce::File& file, int scale)
{
    sheet.setLookAndFeel (&look);
    juce::Image image (juce::Image::ARGB, sheet.getWidth() * scale, sheet.getHeight() * scale, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        sheet.paintEntireComponent (g, false);
    }
    sheet.setLookAndFeel (nullptr);
    return writePng (image, file);
}
} // namespace

// Exits with 2 when no folder results from the arguments, 1 when a picture could not be written or
// a DIP name touches an outline, and 0 otherwise.
int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "kit_gallery");
    if (folder == juce::File())
        return 2;
    // Must exist before any look, processor or widget is made, and be destroyed after them; the
    // loop's scope below makes sure of the second.
    juce::ScopedJuceInitialiser_GUI init;

    int failures = 0;
    for (const auto skin : { Skin::vell, Skin::space })
    {
        // The skin is shared global state that the palette and the look depend on, so it is
        // switched before anything of this round is built.
        currentSkin() = skin;
        LookAndFeel look;
        // Made afresh for each skin, so no values pass from one skin to the next. Within a skin
        // the sheets share processor, and changes made by one are seen by those after it. Being
        // declared outside the sheet loop, they outlive the widgets that refer to them.
        VellBrisancaProcessor processor, dipsOff, dipsOn;
        const juce::String prefix = skin == Skin::vell ? "vell-" : "space-";

        const std::pair<const char*, std::function<void (Sheet&)>> sheets[] {
            { "buttons", [&] (Sheet& s) { buttons (s, look); } },
            { "knobs", [&] (Sheet& s) { knobs (s, processor); } },
            { "sliders-lamps-panels", [&] (Sheet& s) { sliders (s, processor, look); } },
            { "chips-pills-dips", [&] (Sheet& s) { chipsAndDips (s, processor); } },
            { "dip-names", [&] (Sheet& s) { everyDipRow (s, dipsOff, dipsOn); } },
            { "menus", [&] (Sheet& s) { menus (s, processor, look); } },
            { "pages", [&] (Sheet& s) { page (s, processor); } },
        };
        // Matched to sheets by index, so the two lists need the same length and order. A sheet
        // added without a size would read past the end.
        const juce::Point<int> sizes[] { { 660, 470 }, { 900, 260 }, { 580, 400 }, { 520, 290 }, { 1160, 305 }, { 660, 180 }, { 810, 520 } };
        for (size_t i = 0; i < std::size (sheets); ++i)
        {
            Sheet sheet (sizes[i].x, sizes[i].y);
            sheets[i].second (sheet);
            // Knobs also at one pixel a unit, as the editor draws them at its default size.
            for (const int scale : { 2, 1 })
            {
                // The name is wrapped in a String because comparing two char pointers would
                // compare addresses, not text.
                if (scale == 1 && juce::String (sheets[i].first) != "knobs")
                    continue;
                // For example, the knobs sheet in the first skin gives vell-knobs.png at scale 2
                // and vell-knobs-1x.png at scale 1.
                const auto file = folder.getChildFile (prefix + sheets[i].first + (scale == 1 ? "-1x" : "") + ".png");
                if (write (sheet, look, file, scale))
                    std::cout << file.getFullPathName() << "\n";
                else
                    ++failures;
            }
            // Runs after the pictures are written, so they are there to look at even when this
            // check fails. Each hit counts as a failure and turns the exit code to 1.
            if (juce::String (sheets[i].first) == "dip-names")
                failures += namesOnOutline (sheet, look);
        }
        // The knobs and menus sheets leave a parameter in learning; -1 clears it before the
        // processor is destroyed.
        processor.midiMap->learnTarget.store (-1);
    }
    return failures == 0 ? 0 : 1;
}
