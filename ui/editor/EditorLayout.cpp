// The editor's layout: one fixed canvas scaled to the window, the page and
// left-view switches and the skin switch.

#include "ui/editor/EditorGeometry.h"
#include "ui/editor/VellBrisancaEditor.h"

#include <cmath>

using namespace vell::brisanca;
namespace geometry = vell::brisanca::ui::editorgeometry;

// Sets each child's bounds in canvas units. toggleHistory() and toggleRandomDock() also call this
// by hand to place a panel they have just made, so it must stay harmless to run at any moment, not
// just when the window changes size.
void VellBrisancaEditor::resized()
{
    // The scale comes from the window's width and sits on `content`, so the bounds below are fixed
    // canvas rectangles that need no scaling of their own.
    content.setTransform (juce::AffineTransform::scale (geometry::canvasScale (getWidth())));

    nameSpot.setBounds (geometry::nameSpot);
    prevPreset.setBounds (geometry::prevPreset);
    presetDisplay.setBounds (geometry::presetDisplay);
    nextPreset.setBounds (geometry::nextPreset);
    loadButton.setBounds (geometry::loadButton);
    midiButton.setBounds (geometry::midiButton);
    resetButton.setBounds (geometry::resetButton);
    randomKey.setBounds (geometry::randomKey);
    undoButton.setBounds (geometry::undoButton);
    redoButton.setBounds (geometry::redoButton);
    historyButton.setBounds (geometry::historyButton);
    skinButton.setBounds (geometry::skinButton);
    // The dock and the history panel exist only while open, hence the null tests. The reset panel
    // is not placed here: toggleResetPanel() gives it the whole canvas when it opens.
    if (randomDock != nullptr)
        randomDock->setBounds (geometry::randomDock);
    if (historyPanel != nullptr)
        historyPanel->setBounds (geometry::historyPanel);
    for (size_t i = 0; i < leftTabs.size(); ++i)
        leftTabs[i].setBounds (geometry::leftTabs[i]);
    // The wall and the sonic map share one rectangle, and showLeft() makes at most one of them
    // visible.
    wall.setBounds (geometry::leftView);
    sonicMap.setBounds (geometry::leftView);
    takeBar.setBounds (geometry::takeBar);
    morphView.setBounds (geometry::morphView);
    // The bezel's opening depends on the left view, so showLeft() repeats these three steps.
    // `area` and the bounds belong together: paint() works out the opening from both.
    bezel.area = geometry::bezelArea (left == LeftView::amalgama);
    bezel.setBounds (geometry::bezelBounds (left == LeftView::amalgama));
    bezel.repaint();
    for (size_t i = 0; i < pageTabs.size(); ++i)
        pageTabs[i].setBounds (geometry::pageTabs[i]);
    // The pages and the player page lie on top of each other in one rectangle; showPage() decides
    // which of them is seen.
    for (auto& p : pages)
        p.setBounds (geometry::page);
    playerPage.setBounds (geometry::page);
    keyboard.setBounds (geometry::keyboard);

    // The white keys share the strip's width evenly. The width is set again only when it is off by
    // more than 0.001, so a repeated call leaves the keyboard alone.
    const float keyWidth = (float) geometry::keyboard.getWidth() / (float) geometry::keyboardWhiteKeys;
    if (std::abs (keyboard.getKeyWidth() - keyWidth) > 1.0e-3f)
        keyboard.setKeyWidth (keyWidth);
}

// Remembers the page even while the amalgama view hides the pages, so that showLeft() can bring
// the same page back afterwards.
void VellBrisancaEditor::showPage (int pageId)
{
    page = pageId;
    const bool rightVisible = left != LeftView::amalgama;
    // Stops before pages[5], the grain page, which is shown by PageId::grain below and not by its
    // place in the array.
    for (int i = 0; i < 5; ++i)
        pages[(size_t) i].setVisible (i == pageId && rightVisible);
    playerPage.setVisible (pageId == PageId::player && rightVisible);
    pages[5].setVisible (pageId == PageId::grain && rightVisible);
    // The tabs only mirror the choice; without dontSendNotification, setting them would call their
    // listeners.
    for (int i = 0; i < (int) pageTabs.size(); ++i)
        pageTabs[(size_t) i].setToggleState (i == pageId, juce::dontSendNotification);
}

void VellBrisancaEditor::showLeft (int leftView)
{
    // Stored first, because showPage(), called further down, reads `left` to decide whether the
    // pages may show.
    left = leftView;
    const bool onAmalgama = leftView == LeftView::amalgama;
    wall.setVisible (leftView == LeftView::wall);
    sonicMap.setVisible (leftView == LeftView::shore);
    morphView.setVisible (onAmalgama);
    // On the amalgama view the take bar shows only if a drag is under way. The drag state is read
    // at the moment of this call, so a drag that starts or ends later needs another call to change
    // it.
    takeBar.setVisible (! onAmalgama || isDragAndDropActive());
    for (auto& tab : pageTabs)
        tab.setVisible (! onAmalgama);
    // Same page, new left view: this works out the pages' visibility again from the `left` set
    // above.
    showPage (page);
    for (int i = 0; i < (int) leftTabs.size(); ++i)
        leftTabs[(size_t) i].setToggleState (i == leftView, juce::dontSendNotification);
    bezel.area = geometry::bezelArea (onAmalgama);
    bezel.setBounds (geometry::bezelBounds (onAmalgama));
    bezel.repaint();
}

// Switches the colours and redraws. With `store` false the skin is applied without being written
// to the settings.
void VellBrisancaEditor::applySkin (Skin skin, bool store)
{
    currentSkin() = skin;
    lookAndFeel.applyColours();

    if (store && settings != nullptr)
    {
        // Space is kept as 1 and any other skin as 0, so whatever reads "skin" back has to use the
        // same mapping.
        settings->setValue ("skin", skin == Skin::space ? 1 : 0);
        settings->saveIfNeeded();
    }

    const auto& p = palette();
    // These colours are set on the keyboard itself, which puts them ahead of the look-and-feel's,
    // so they have to be set again at every skin change.
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId,
                        juce::Colour (p.spaceStyle ? 0xffcfdde6u : 0xffe9e6dcu));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, p.background);
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, p.dim);
    // The overlays are translucent so the key's own colour shows through: 0xb2 is 178 of 255,
    // about 70 percent, for a held key, and 0x40 about 25 percent under the mouse.
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, p.accent.withAlpha ((juce::uint8) 0xb2));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, p.accent.withAlpha ((juce::uint8) 0x40));
    keyboard.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colours::transparentBlack);
    keyboard.setColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, p.panel);
    keyboard.setColour (juce::MidiKeyboardComponent::upDownButtonArrowColourId, p.dim);

    // Every component, down to those drawn from a picture of their own, which
    // a repaint of their parent leaves as it is.
    const std::function<void (juce::Component&)> repaintAll = [&repaintAll] (juce::Component& c)
    {
        c.repaint();
        for (auto* child : c.getChildren())
            repaintAll (*child);
    };
    // repaintAll holds a reference to itself for the recursion, so it must not be stored or posted
    // beyond this call.
    repaintAll (*this);

    // The standalone's own windows, drawn by this look as well.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            repaintAll (*juce::Desktop::getInstance().getComponent (i));
}

void VellBrisancaEditor::Bezel::paint (juce::Graphics& g)
{
    // `area` is in the parent's coordinates while painting starts at the bezel's own corner. With
    // the area at x 30 and the bezel at x 20, the opening is drawn at x 10.
    const auto r = area.translated ((float) -getX(), (float) -getY());
    const auto& p = palette();

    // With even-odd filling, a point inside both shapes counts twice and stays empty. That leaves
    // the four corners and a one-pixel rim, which makes square content beneath look rounded.
    juce::Path mask;
    mask.addRectangle (r.expanded (1.0f));
    mask.addRoundedRectangle (r, 14.0f);
    mask.setUsingNonZeroWinding (false);
    g.setColour (p.shade);
    g.fillPath (mask);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (r.reduced (0.5f), 14.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
    // Each outer radius grows with its distance so the rings stay parallel: 14 + 2.5 = 16.5, then
    // 14 + 5 = 19. The last ring reaches 5.5 beyond the area, and the bezel's bounds must leave
    // that much room or it is clipped.
    g.drawRoundedRectangle (r.expanded (2.5f), 16.5f, 1.0f);
    g.setColour (p.outline.brighter (0.2f));
    g.drawRoundedRectangle (r.expanded (5.0f), 19.0f, 1.0f);
}
