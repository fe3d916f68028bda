#include "tools/ResetPanel.h"

#include "tools/ResetParts.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
namespace
{
    struct QuickPick
    {
        const char* label;
        std::function<bool (const ResetPart&)> ticks;
    };

    const QuickPick quickPicks[] {
        { "THE SOUND", [] (const ResetPart& p) { return p.group == "THE SOUND"; } },
        { "EFFECTS", [] (const ResetPart& p) { return p.group == "EFFECTS"; } },
        { "ALL BUT THE PLAYER", [] (const ResetPart& p) { return p.group != "THE PLAYER" && p.group != "THE SAMPLES"; } },
        { "EVERYTHING", [] (const ResetPart&) { return true; } },
    };

    constexpr int allButThePlayer = 2;
} // namespace

ResetPanel::ResetPanel()
{
    setWantsKeyboardFocus (true);

    for (const auto& part : getResetParts())
    {
        auto button = std::make_unique<juce::TextButton> (part.name);
        button->setTooltip (part.help);
        button->setClickingTogglesState (true);
        button->getProperties().set ("style", "pill");
        button->onClick = [this] { refresh(); };
        addAndMakeVisible (*button);
        parts.push_back ({ std::move (button), part.name, part.group });
        groups.addIfNotAlreadyThere (part.group);
    }

    for (const auto& quick : quickPicks)
    {
        juce::StringArray names;
        for (const auto& part : getResetParts())
            if (quick.ticks (part))
                names.add (part.name);

        auto button = std::make_unique<juce::TextButton> (quick.label);
        button->getProperties().set ("style", "pill");
        button->setTooltip ("Tick "
                            + (names.size() == (int) parts.size() ? juce::String ("everything")
                                                                   : names.joinIntoString (", ")));
        button->onClick = [this, names] { tickOnly (names); };
        addAndMakeVisible (*button);
        quickRows.emplace_back (std::move (button), names);
    }

    resetButton.getProperties().set ("style", "pill");
    resetButton.setToggleState (true, juce::dontSendNotification);
    resetButton.setTooltip ("RESET (RETURN): the ticked parts back to how they start; undo takes it back");
    resetButton.onClick = [this] { requestReset(); };
    addAndMakeVisible (resetButton);

    cancelButton.getProperties().set ("style", "pill");
    cancelButton.setTooltip ("CANCEL (ESC): nothing changes");
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible (cancelButton);

    tickOnly (quickRows[allButThePlayer].second);
}

ResetPanel::~ResetPanel() = default;

juce::StringArray ResetPanel::ticked() const
{
    juce::StringArray names;
    for (const auto& part : parts)
        if (part.button->getToggleState())
            names.add (part.name);
    return names;
}

void ResetPanel::refresh()
{
    resetButton.setEnabled (! ticked().isEmpty());
    repaint();
}

void ResetPanel::tickOnly (const juce::StringArray& names)
{
    for (auto& part : parts)
        part.button->setToggleState (names.contains (part.name), juce::dontSendNotification);
    refresh();
}

void ResetPanel::restoreTicks (const juce::String& stored)
{
    if (stored.isNotEmpty())
        tickOnly (juce::StringArray::fromTokens (stored, "|", {}));
}

juce::String ResetPanel::storedTicks() const { return ticked().joinIntoString ("|"); }

void ResetPanel::requestReset()
{
    const auto names = ticked();
    if (! names.isEmpty() && onReset)
        onReset (names);
}

void ResetPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! card.contains (e.getPosition()) && onCancel)
        onCancel();
}

bool ResetPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        if (onCancel)
            onCancel();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        requestReset();
        return true;
    }
    return false;
}

void ResetPanel::resized()
{
    const int w = juce::jmax (0, getWidth()), h = juce::jmax (0, getHeight());
    card = { (w - 600) / 2, (h - 400) / 2, 600, 400 };

    const int left = card.getX() + 16;
    int y = card.getY() + 60;
    for (const auto& group : groups)
    {
        y += 18;
        int column = 0;
        bool any = false;
        for (auto& part : parts)
        {
            if (part.group != group)
                continue;
            if (column == 6)
            {
                column = 0;
                y += 24 + 6;
            }
            part.button->setBounds (left + column * (89 + 6), y, 89, 24);
            ++column;
            any = true;
        }
        y += (any ? 24 : 0) + 12;
    }

    int x = left;
    for (auto& [button, names] : quickRows)
    {
        const int width = button->getButtonText().length() < 13 ? 112 : 168;
        button->setBounds (x, y, width, 24);
        x += width + 6;
    }

    resetButton.setBounds (card.getRight() - 16 - 88, card.getBottom() - 44, 88, 30);
    cancelButton.setBounds (resetButton.getX() - 6 - 80, resetButton.getY(), 80, 30);
}

void ResetPanel::paint (juce::Graphics& g)
{
    const auto& p = palette();
    g.fillAll (p.background.withAlpha ((juce::uint8) 0xB8));

    g.setColour (p.shade);
    g.fillRoundedRectangle (card.toFloat(), 4.0f);
    LookAndFeel::drawPanel (g, card.toFloat(), 4.0f, "RESET");

    const auto soft = vell::legible::reach (p.dim, p.panel, 5.0f);
    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (soft);
    g.drawText ("Tick what goes back to how it starts. Everything else stays. UNDO takes it back.", card.getX() + 16,
                card.getY() + 34, card.getWidth() - 32, 18, juce::Justification::centredLeft, true);

    g.setFont (LookAndFeel::heading (11.0f));
    g.setColour (p.accent);
    for (const auto& group : groups)
        for (const auto& part : parts)
            if (part.group == group)
            {
                g.drawText (group, card.getX() + 16, part.button->getY() - 18, 300, 14,
                            juce::Justification::centredLeft, false);
                break;
            }

    const int noteWidth = juce::jmax (0, cancelButton.getX() - card.getX() - 24);
    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (soft);
    g.drawText ("ALWAYS STAYS: YOUR FILES ON DISK, THE SHORE'S FOLDER,", card.getX() + 16, resetButton.getY() - 2,
                noteWidth, 14, juce::Justification::centredLeft, true);
    g.drawText ("THE MIDI LINKS (THE SAMPLES: ONLY WHEN TICKED)", card.getX() + 16, resetButton.getY() + 12,
                noteWidth, 14, juce::Justification::centredLeft, true);
}
} // namespace vell::brisanca::ui
