/*
 * Makes a section's menu and carries out the choice made in it. Both actions start from the
 * processor's standing values, change the entries concerned and set the whole array back inside
 * one changeWhole call, which gives the undo step its name.
 */
#include "ui/editor/SectionMenu.h"

#include "processor/VellBrisancaProcessor.h"
#include "tools/HistoryPanel.h"
#include "ui/views/ViewSupport.h"

namespace vell::brisanca::ui
{
namespace
{
// Depth first, the component itself before its children.
void resetBound (const juce::Component& c, std::array<float, numParams>& values)
{
    // Controls are found by their "midiTarget" property. Targets outside the parameter range, such
    // as the NEW button's action, are passed over.
    if (const auto* target = c.getProperties().getVarPointer ("midiTarget"))
    {
        const int t = *target;
        if (t >= 0 && t < numParams)
            values[(size_t) t] = specs()[(size_t) t].defaultValue;
    }
    for (auto* child : c.getChildren())
        resetBound (*child, values);
}
} // namespace

bool sectionIsOn (const VellBrisancaProcessor& processor, const Section& section)
{
    return section.power < 0 || processor.rawValues[(size_t) section.power]->load() >= 0.5f;
}

juce::PopupMenu sectionMenu (const Section& section, bool isOn)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (section.title);
    if (section.power >= 0)
        menu.addItem (SectionMenuItem::power, isOn ? "TURN OFF  (every setting stays)" : "TURN ON");
    menu.addItem (SectionMenuItem::reset, "RESET " + section.title + "  (back to the start; UNDO takes it back)");
    return menu;
}

std::array<float, numParams> sectionResetValues (const VellBrisancaProcessor& processor, const Section& section)
{
    auto values = processor.standingValues();
    resetBound (section, values);
    // Has to follow resetBound: the ON key is itself a control in the section, and its default
    // would otherwise decide whether the section ends up on.
    if (section.power >= 0)
        values[(size_t) section.power] = 1.0f;
    return values;
}

void handleSectionMenu (VellBrisancaProcessor& processor, Section* section, bool wasOn, int id,
                        const std::function<void (const juce::String&)>& onStatus)
{
    if (id == 0 || section == nullptr)
        return;

    const bool turning = id == SectionMenuItem::power && section->power >= 0;
    const juce::String label = turning ? section->title + (wasOn ? "  OFF" : "  ON") : "RESET  " + section->title;
    processor.changeWhole (HistoryPanel::name (label), [&]
    {
        auto values = processor.standingValues();
        // Follows the state the menu was opened with, so the result matches the entry the user
        // read even if the switch has moved since.
        if (turning)
            values[(size_t) section->power] = wasOn ? 0.0f : 1.0f;
        else
            values = sectionResetValues (processor, *section);
        processor.setValues (values, false);
    });

    if (onStatus)
        onStatus (label + (turning && wasOn ? "   (EVERY SETTING STAYS)" : "   (UNDO TAKES IT BACK)"));
}
} // namespace vell::brisanca::ui
