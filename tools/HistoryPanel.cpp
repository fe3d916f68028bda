/*
 * Lists an undo manager's transactions around the current state and steps to whichever row is
 * clicked. The panel works from two label arrays that reload() takes from the manager, on a timer
 * and after each click, and the row count, labels, times and click distances come from those
 * arrays. The size of redoLabels is the index of the NOW row: redos lie above it, undos below.
 */
#include "tools/HistoryPanel.h"

#include "engine/Capitals.h"
#include "ui/kit/FitText.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
namespace
{
    juce::String steps (int count) { return juce::String (count) + (count == 1 ? " STEP" : " STEPS"); }
} // namespace

// A step function that is not given becomes a lambda holding the manager by reference, so the
// manager must outlive the panel. Either way one call should move one transaction, because a click
// repeats it once per row of distance.
HistoryPanel::HistoryPanel (juce::UndoManager& manager, std::function<bool()> undoStep, std::function<bool()> redoStep)
    : undoManager (manager),
      undoOne (undoStep ? std::move (undoStep) : [&manager] { return manager.undo(); }),
      redoOne (redoStep ? std::move (redoStep) : [&manager] { return manager.redo(); })
{
    setWantsKeyboardFocus (true);

    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    closeButton.getProperties().set ("style", "pill");
    closeButton.setTooltip ("Close HISTORY (ESC)");
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    reload();
    // The panel polls the manager, so a step made elsewhere shows after about 200 ms.
    startTimer (200);
}

HistoryPanel::~HistoryPanel()
{
    stopTimer();
    // The list member is destroyed after this body, so it lets go of the panel as its model first.
    list.setModel (nullptr);
}

void HistoryPanel::reload()
{
    juce::StringArray undos, redos;
    undoManager.getUndoDescriptions().swapWith (undos);
    undoManager.getRedoDescriptions().swapWith (redos);
    if (undos == undoLabels && redos == redoLabels)
        return; // unchanged: the user's scroll position stays

    undoLabels = std::move (undos);
    redoLabels = std::move (redos);
    list.updateContent();
    showNow();
    // An undo moves a label from one array to the other and can leave the row count unchanged (1
    // redo, 3 undos and OPENED make 5 rows, as do 2, 2 and OPENED), so the rows are repainted
    // whatever the count.
    list.repaint();
}

void HistoryPanel::showNow()
{
    // A list with no room for a row yet (the panel is built before it is
    // placed) would read every row as below its view and scroll one down;
    // the scroll waits for the list's size instead.
    nowOwed = list.getViewport()->getMaximumVisibleHeight() < list.getRowHeight();
    if (! nowOwed)
        list.scrollToEnsureRowIsOnscreen (redoLabels.size()); // scrolls only when NOW is not wholly in view
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.shade.withAlpha ((juce::uint8) 0xF5));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, "HISTORY");

    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (vell::legible::reach (p.dim, p.panel, 5.0f));
    g.drawText ("CLICK A STEP TO GO THERE", 16, getHeight() - 36, juce::jmax (0, getWidth() - 120), 24,
                juce::Justification::centredLeft, true);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void HistoryPanel::resized()
{
    list.setBounds (12, 40, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 84));
    closeButton.setBounds (getWidth() - 92, getHeight() - 36, 76, 24);
    // This has to follow setBounds, which gives the list the height that showNow() tests.
    if (nowOwed)
        showNow();
}

int HistoryPanel::getNumRows() { return redoLabels.size() + undoLabels.size() + 1; }

// Redos are stored nearest first but shown farthest first, so their index is reversed. With 2
// redos and 3 undos, row 0 is redoLabels[1], row 1 is redoLabels[0], row 2 is undoLabels[0] with
// the NOW mark, and row 5 is OPENED. With nothing to undo, OPENED itself carries the mark.
juce::String HistoryPanel::rowLabel (int row) const
{
    const int redoCount = redoLabels.size();
    const int undoCount = undoLabels.size();
    const auto label = row >= redoCount + undoCount ? juce::String ("OPENED")
                       : row < redoCount            ? inCapitals (labelOf (redoLabels[redoCount - 1 - row]))
                                                    : inCapitals (labelOf (undoLabels[row - redoCount]));
    return row == redoCount ? "NOW   " + label : label;
}

juce::String HistoryPanel::rowTime (int row) const
{
    const int redoCount = redoLabels.size();
    // OPENED stands for the state before the listed steps, so it has no transaction to take a time
    // from.
    if (row >= redoCount + undoLabels.size())
        return {};
    return undoStepTime (row < redoCount ? redoLabels[redoCount - 1 - row] : undoLabels[row - redoCount]);
}

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& p = palette();
    const bool isNow = row == redoLabels.size();
    const bool isRedo = row < redoLabels.size();

    const auto box = juce::Rectangle<int> (2, 1, juce::jmax (0, width - 4), juce::jmax (0, height - 2)).toFloat();
    if (isNow)
    {
        g.setColour (p.accent.withAlpha ((juce::uint8) (p.spaceStyle ? 0x29 : 0x38)));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (p.accent);
        g.fillRect (2, 5, 2, juce::jmax (0, height - 10));
    }

    const auto redoInk = vell::legible::reach (p.dim.interpolatedWith (p.panel, 0.35f), p.panel, 3.0f);
    g.setFont (LookAndFeel::font (13.5f));
    g.setColour (isNow ? p.ink : isRedo ? redoInk : p.ink.withAlpha ((juce::uint8) 0xCC));
    ui::drawCutText (g, rowLabel (row),
                     juce::Rectangle<int> (12, 1, juce::jmax (0, width - 88), juce::jmax (0, height - 2)).toFloat(),
                     juce::Justification::centredLeft);

    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (isRedo ? redoInk : vell::legible::reach (p.dim, p.panel, 5.0f));
    g.drawText (rowTime (row), 10, 1, juce::jmax (0, width - 20), juce::jmax (0, height - 2), juce::Justification::centredRight,
                false);
}

// Takes as many single steps as the row lies from NOW: with 2 redos, a click on row 0 redoes twice
// and one on row 4 undoes twice. A click on NOW takes no step and posts no status.
void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const int now = redoLabels.size();
    juce::String text;
    if (row < now)
    {
        const int count = now - row;
        for (int i = 0; i < count; ++i)
            redoOne();
        text = "REDO  |  FORWARD " + steps (count);
    }
    else if (row > now)
    {
        const int count = row - now;
        for (int i = 0; i < count; ++i)
            undoOne();
        text = "UNDO  |  BACK " + steps (count);
    }

    reload();
    if (text.isNotEmpty() && onStatus)
        onStatus (text);
}
} // namespace vell::brisanca::ui
