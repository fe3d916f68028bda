/*
 * Stacks the layer sections in one shared area and switches between them by visibility alone.
 * Section 0 stays on top; a tab click or a resize goes through showLayer, which keeps the sections
 * and tabs in step.
 */
#include "ui/kit/PlayerPage.h"

#include "ui/kit/LayoutGeometry.h"

namespace vell::brisanca::ui
{
namespace
{
const char* const tabTexts[3] { "CHORDS", "EUCLID", "REMOLINO" };
const char* const tabTips[3] {
    "CHORDS: progressions from the chord engine, played by the grains",
    "EUCLID: four rings of steps, the pulses spread as evenly as they go",
    "REMOLINO: sparks whirling in the vortex; a note at every ledge they cross",
};
} // namespace

PlayerPage::PlayerPage()
{
    for (int k = 0; k < 3; ++k)
    {
        auto& tab = layerTabs[(size_t) k];
        tab.setButtonText (tabTexts[k]);
        tab.getProperties().set ("style", "tab");
        tab.setRadioGroupId (3);
        tab.setClickingTogglesState (true);
        tab.onClick = [this, k] { showLayer (k); };
        addAndMakeVisible (tab);
    }
    for (int k = 0; k < 3; ++k)
        layerTabs[(size_t) k].setTooltip (tabTips[k]);
}

PlayerPage::~PlayerPage() = default;

void PlayerPage::resized()
{
    // A resize may come before any section is added, and front() needs one.
    if (sections.empty())
        return;
    const auto layout = playerPageLayout (getWidth(), getHeight(), sections.front().second);
    sections.front().first->setBounds (layout.first);
    for (size_t k = 0; k < 3; ++k)
        layerTabs[k].setBounds (layout.tabs[k]);
    for (size_t i = 1; i < sections.size(); ++i)
        sections[i].first->setBounds (layout.layers);
    // Sections are visible when added, so the current layer is applied again here to hide the
    // others.
    showLayer (layer);
}

void PlayerPage::showLayer (int k)
{
    layer = juce::jlimit (0, 2, k);
    // Starts at 1 to leave the fixed section alone: index 1 is layer 0, index 3 is layer 2.
    for (size_t i = 1; i < sections.size(); ++i)
        sections[i].first->setVisible ((int) i + 1 - 2 == layer);
    for (int j = 0; j < 3; ++j)
        layerTabs[(size_t) j].setToggleState (layer == j, juce::dontSendNotification);
}
} // namespace vell::brisanca::ui
