#include "tools/HistoryPanel.h"

#include "ui/kit/LookAndFeel.h"

namespace vell::brisanca::ui
{
HistoryPanel::HistoryPanel (juce::UndoManager&) {}

HistoryPanel::~HistoryPanel() = default;

void HistoryPanel::paint (juce::Graphics& g)
{
    LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), 2.0f, "HISTORY");
}

juce::String HistoryPanel::name (const juce::String& label)
{
    return label + juce::String::charToString ((juce::juce_wchar) 0x1f) + juce::String (juce::Time::currentTimeMillis());
}
} // namespace vell::brisanca::ui
