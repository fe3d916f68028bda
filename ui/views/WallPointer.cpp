// The wall's touch zones and its mouse: zone gestures as named undo steps,
// the read head and the START/END handles, MIDI learn and FREEZE.

#include "ui/views/Wall.h"

#include "processor/VellBrisancaProcessor.h"

namespace vell::brisanca::ui
{
void Wall::buildZones() {}
void Wall::setHeadAt (float) {}
int Wall::learnTarget (juce::Point<float>) { return -1; }
void Wall::mouseMove (const juce::MouseEvent&) {}
void Wall::mouseExit (const juce::MouseEvent&) {}
void Wall::mouseDown (const juce::MouseEvent&) {}
void Wall::mouseDrag (const juce::MouseEvent&) {}
void Wall::mouseUp (const juce::MouseEvent&) {}
void Wall::mouseDoubleClick (const juce::MouseEvent&) {}
void Wall::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
} // namespace vell::brisanca::ui
