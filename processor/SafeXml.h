#pragma once

// Reading XML files that users pass around (maps, presets, templates).

#include <juce_core/juce_core.h>

#include <memory>

namespace vell
{
// Reads an XML file a user may have been sent: at most `maxBytes`, no DOCTYPE
// (the framework would resolve external entities against sibling files), parsed
// from memory. Returns null when the file is missing, too large, carries a
// DOCTYPE or does not parse.
std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, juce::int64 maxBytes = 1 << 20);
} // namespace vell
