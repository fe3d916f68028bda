#pragma once

// What every view's tick and paint start from: whether it is on screen at
// all, a copy of the 178 live parameter values, and texts kept from frame to
// frame.

#include "processor/VellBrisancaProcessor.h"
#include "ui/views/KeptText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vell::brisanca::ui
{
// True when the component and all its parents are visible. Unlike
// isShowing(), it needs no window, so a view on a hidden page skips its tick
// whether or not the editor is on the desktop.
inline bool visibleInTree (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

// A view that repaints on every frame repaints its children with it: each
// child is drawn from a picture of its own, made again only when the child
// itself changes. Called once all the children are in place.
inline void keepChildPictures (juce::Component& view)
{
    for (auto* child : view.getChildren())
        child->setBufferedToImage (true);
}

// The live plain values of every parameter.
inline std::array<float, numParams> liveValues (const VellBrisancaProcessor& processor)
{
    std::array<float, numParams> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.rawValues[i]->load (std::memory_order_relaxed);
    return values;
}
} // namespace vell::brisanca::ui
