/*
 * Lets the user tick named parts, set an amount and ask for a roll. The choice is held in the
 * chips' toggle states and the slider: clicks, quick picks and pick() change it, and roll() reads
 * it back and passes it to onRoll. The dock changes no sound itself; its owner does that in the
 * callbacks and reports back through setOriginal() and the hint. paint() places its texts around
 * the bounds that resized() gave the controls, so layout has to come first.
 */
#include "tools/RandomDock.h"

#include "tools/RandomParts.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
namespace
{
    constexpr double defaultAmount = 60.0;

    void makePill (juce::Button& button, const juce::String& tooltip)
    {
        button.getProperties().set ("style", "pill");
        button.setTooltip (tooltip);
    }
} // namespace

// Each limit belongs to the stronger word: 24 is SUBTLE, 25 MILD, 50 BOLD and 80 WILD, so the
// default 60 reads BOLD.
juce::String amountWord (int percent)
{
    return percent < 25 ? "SUBTLE" : percent < 50 ? "MILD" : percent < 80 ? "BOLD" : "WILD";
}

RandomDock::ChipButton::ChipButton (const Chip& chip) : juce::TextButton (chip.name), name (chip.name)
{
    setClickingTogglesState (true);
    makePill (*this, chip.tooltip);
}

RandomDock::RandomDock (const std::vector<Chip>& chipList, const std::vector<Quick>& quicks,
                        const juce::StringArray& initiallyTicked)
{
    setWantsKeyboardFocus (true);

    for (const auto& chip : chipList)
    {
        auto& button = *chips.emplace_back (std::make_unique<ChipButton> (chip));
        // The chip has already switched when its onClick runs, so the ROLL button is enabled or
        // disabled by the new ticks.
        button.onClick = [this] {
            updateRollButton();
            repaint();
        };
        addAndMakeVisible (button);
    }

    for (const auto& quick : quicks)
    {
        auto button = std::make_unique<juce::TextButton> (quick.label);
        // The tooltip compares the number of names with the number of chips, so the chips must be
        // built before this loop.
        makePill (*button, "Tick "
                               + (quick.names.size() == (int) chips.size() ? juce::String ("everything")
                                                                           : quick.names.joinIntoString (", ")));
        button->onClick = [this, names = quick.names] { pick (names); };
        addAndMakeVisible (*button);
        quickRows.emplace_back (std::move (button), quick.names);
    }

    amount.setSliderStyle (juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amount.setRange (0.0, 100.0, 1.0);
    amount.setValue (defaultAmount, juce::dontSendNotification);
    amount.setDoubleClickReturnValue (true, defaultAmount);
    amount.setTooltip ("AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). Double-click = 60%");
    amount.onValueChange = [this] { repaint(); };
    addAndMakeVisible (amount);

    makePill (rollButton, "ROLL (RETURN): roll again. Every roll is one undo step");
    rollButton.setToggleState (true, juce::dontSendNotification);
    rollButton.onClick = [this] { roll(); };
    addAndMakeVisible (rollButton);

    makePill (closeButton, "Close RANDOM (ESC; the RANDOM key opens it again)");
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    originalButton.getProperties().set ("style", "pill");
    originalButton.onClick = [this] {
        if (onOriginal)
            onOriginal();
    };
    addChildComponent (originalButton);

    // Comes last because it needs the finished chips, and it also sets whether ROLL starts out
    // enabled.
    pick (initiallyTicked);
}

RandomDock::~RandomDock() = default;

std::vector<RandomDock::Chip> RandomDock::partChips()
{
    std::vector<Chip> list;
    for (const auto& part : getRandomParts())
        list.push_back ({ part.name, part.help });
    return list;
}

// The names must match the chips' names exactly, capitals included, because pick() ticks by name
// and one without a chip ticks nothing. ALL is built from the parts list, so it follows any change
// there; the other three are fixed.
std::vector<RandomDock::Quick> RandomDock::quickPicks()
{
    juce::StringArray all;
    for (const auto& part : getRandomParts())
        all.add (part.name);
    return {
        { "SOUND", { "DEPTH", "GRAIN", "VOICE", "FX", "ECHO", "SPACE", "TONE" } },
        { "MOTION", { "DIPS", "SHORE", "CHOP" } },
        { "PLAYER", { "PLAYER", "CHORDS", "EUCLID", "REMOLINO" } },
        { "ALL", all },
    };
}

juce::StringArray RandomDock::ticked() const
{
    juce::StringArray names;
    for (const auto& chip : chips)
        if (chip->getToggleState())
            names.add (chip->name);
    return names;
}

// The check for an empty choice matters here as well as on the button, because the RETURN key
// calls this directly. An amount of 60 is passed on as 0.6.
void RandomDock::roll()
{
    const auto names = ticked();
    if (! names.isEmpty() && onRoll)
        onRoll (names, (float) amount.getValue() / 100.0f);
}

// Replaces the whole choice: a chip not named is unticked. The chips change without a
// notification, so their onClick doesn't run and the ROLL button is updated here instead.
void RandomDock::pick (const juce::StringArray& names)
{
    for (auto& chip : chips)
        chip->setToggleState (names.contains (chip->name), juce::dontSendNotification);
    updateRollButton();
    repaint();
}

void RandomDock::updateRollButton() { rollButton.setEnabled (! ticked().isEmpty()); }

void RandomDock::setOriginal (bool visible, bool showing)
{
    // Packs both flags into one number, 2 for visible and 1 for showing, so a call that changes
    // neither skips the new layout.
    const int state = 2 * (visible ? 1 : 0) + (showing ? 1 : 0);
    if (state == originalState)
        return;

    originalState = state;
    originalButton.setVisible (visible);
    originalButton.setButtonText (showing ? "BACK TO RANDOM" : "ORIGINAL");
    originalButton.setToggleState (showing, juce::dontSendNotification);
    originalButton.setTooltip (showing ? "BACK TO RANDOM: the last roll again (one undo step)"
                                       : "ORIGINAL: the sound you had before you rolled (one undo step). Click again: "
                                         "back to the roll");
    // The longer caption needs a wider button (128 instead of 92), and resized() chooses by the
    // toggle state, which is why that is set first.
    resized();
    repaint();
}

bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        roll();
        return true;
    }
    return false;
}

void RandomDock::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = juce::jmax (0, w - 32);
    const int count = (int) chips.size();

    // As many columns as fit at 72-odd pixels, where every name fits. When
    // their rows do not fit above the quick picks, the rows close up (22 high,
    // 4 apart); only when even those do not fit are there more, narrower
    // columns, so the chip rows never push the quick picks into the bottom row.
    const int room = h - 36 - 24 - 4 - 38; // the chip rows, each with the gap below it
    // A column takes 72 pixels and a gap of 6, and the 6 added to the width stands for the gap the
    // last column doesn't need. Take 14 chips in a dock of 400 x 200: 4 columns fit, but their 4
    // rows need 120 of the 98 pixels of room, so the rows close up to a pitch of 26. Then 3 rows
    // fit, which takes 5 columns, each 68 wide.
    int columns = juce::jlimit (1, juce::jmax (1, count), (inner + 6) / 78);
    const bool close = (count + columns - 1) / columns * 30 > room;
    const int chipHeight = close ? 22 : 24, pitch = chipHeight + (close ? 4 : 6);
    const int rowsThatFit = juce::jmax (1, room / pitch);
    columns = juce::jlimit (1, juce::jmax (1, count), juce::jmax (columns, (count + rowsThatFit - 1) / rowsThatFit));
    const int chipWidth = juce::jmax (0, (inner - 6 * columns + 6) / columns);
    int y = 38;
    for (int i = 0; i < count; ++i)
    {
        const int column = i % columns;
        if (column == 0 && i > 0)
            y += pitch;
        chips[(size_t) i]->setBounds (16 + column * (chipWidth + 6), y, chipWidth, juce::jlimit (0, chipHeight, h - y));
    }
    // The loop moves y only when a new row starts, so the last row is stepped over here.
    if (count > 0)
        y += pitch;

    y += 4;
    // paint() reads this flag too: only a wide dock leaves the 70 pixels before the slider where
    // the word AMOUNT is drawn.
    wide = w >= 540;
    const int quickWidth = wide ? 66 : 56;
    int x = 16;
    for (auto& [button, names] : quickRows)
    {
        button->setBounds (x, y, quickWidth, 24);
        x += quickWidth + 6;
    }
    x += wide ? 70 : 4;
    amount.setBounds (x, y, juce::jlimit (0, 160, w - x - 96), 24);

    const int bottom = h - 36;
    int right = 16 + inner;
    // Placed from the right edge inwards, so when the width runs out ORIGINAL shrinks first, then
    // CLOSE, and ROLL last. At a width of 400 they start at 296, 214 and 116.
    for (auto* button : { &rollButton, &closeButton, &originalButton })
    {
        const int want = button == &rollButton ? 88
                       : button == &closeButton ? 76
                       : originalButton.getToggleState() ? 128
                                                         : 92;
        const int width = juce::jlimit (0, want, right - 16);
        button->setBounds (right - width, bottom, width, 24);
        right -= width + 6;
    }
}

void RandomDock::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.shade.withAlpha ((juce::uint8) 0xF0));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, "RANDOM");

    const auto soft = vell::legible::reach (p.dim, p.panel, 5.0f);
    const auto slider = amount.getBounds();
    g.setFont (LookAndFeel::font (12.5f));
    if (wide)
    {
        g.setColour (soft);
        g.drawText ("AMOUNT", slider.getX() - 64, slider.getY(), 58, slider.getHeight(),
                    juce::Justification::centredRight, false);
    }
    const int percent = (int) amount.getValue();
    g.setColour (p.ink);
    g.drawText (amountWord (percent) + "  " + juce::String (percent) + "%", slider.getRight() + 8, slider.getY(), 90,
                slider.getHeight(), juce::Justification::centredLeft, true);

    // A hidden ORIGINAL still has bounds from the layout, so its visibility decides which button
    // the hint must stop short of. The text ends 12 pixels before that button.
    const int b = originalButton.isVisible() ? originalButton.getX() : closeButton.getX();
    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (hint.isNotEmpty() ? p.ink.withAlpha ((juce::uint8) 0xCC) : soft);
    g.drawText (hint.isNotEmpty() ? hint : juce::String ("TICK WHAT CHANGES, THEN ROLL"), 16, getHeight() - 36,
                juce::jmax (0, b - 28), 24, juce::Justification::centredLeft, true);
}
} // namespace vell::brisanca::ui
