#pragma once

// Reading XML files that users pass around (maps, presets, templates).

#include <juce_core/juce_core.h>

#include <memory>

namespace vell
{
// Deep enough for every tree the system writes (a preset is four levels deep),
// with room to spare.
constexpr int defaultMaxXmlDepth = 16;

// Reads an XML file a user may have been sent: at most `maxBytes`, no DOCTYPE
// (the framework would resolve external entities against sibling files), no
// element nested deeper than `maxDepth` (the framework's parser recurses once
// per level, so a hostile depth would overflow the stack), parsed from memory.
// Returns null when the file is missing, too large, carries a DOCTYPE, is
// nested too deep or does not parse.
std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, juce::int64 maxBytes = 1 << 20,
                                                    int maxDepth = defaultMaxXmlDepth);

// True when no element of `text` lies more than `maxDepth` levels deep (the
// root is level 1). Counts tags without parsing, so it is safe on any text;
// comments, CDATA, processing instructions and quoted attribute values are
// skipped.
bool xmlDepthWithin (const juce::String& text, int maxDepth);
} // namespace vell
