#pragma once

// DIP templates: named wind settings (RAMP SHAPE, RAMP RATE and the 18 DIP
// depths, 0 meaning that DIP is off), the factory set, and the user's own in
// "DIP Templates.xml".

#include "engine/BrisancaParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vell::brisanca
{
enum class RampShape : int
{
    off = 0,
    bounce,
    rise,
    fall,
    sine,
    random,
    drift,
};

struct DipTemplate
{
    juce::String name;
    RampShape shape = RampShape::off;
    int rate = 4;                     // RAMP RATE choice 0..8
    std::array<float, 18> depths {}; // DIP order, -1..1; 0 = off
};

// The 12 factory templates, built once.
const std::vector<DipTemplate>& getFactoryDipTemplates();

// `values` with the template's shape, rate and DIPs; a DIP the template leaves
// off keeps its depth.
std::array<float, numParams> applyDipTemplate (std::array<float, numParams> values, const DipTemplate& dipTemplate);

// The wind of `values` as a template; a DIP on at depth 0 is kept as 0.01 so
// that it stays on when applied.
DipTemplate captureDipTemplate (const std::array<float, numParams>& values, const juce::String& name);

// The name of the first template matching the wind of `values` (same shape and
// rate, every depth within 0.005), or an empty string.
juce::String findDipTemplate (const std::array<float, numParams>& values, const std::vector<DipTemplate>& templates);

// The user's product folder / "DIP Templates.xml".
juce::File userTemplateFile();

// Writes the list to the user's file, making its folder; false when nothing
// could be written. A file there that gives no templates (not XML, another
// kind of XML, nothing but templates without names) is first kept aside as the
// next free "DIP Templates.xml.bad", "DIP Templates.xml.bad 2", ..., never
// written over.
bool saveUserDipTemplates (const std::vector<DipTemplate>& templates);

// The user's templates; none when the file is missing or unreadable.
std::vector<DipTemplate> loadUserDipTemplates();
} // namespace vell::brisanca
