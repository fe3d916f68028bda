#include "ui/editor/SettingsFile.h"

#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"
#include "processor/XmlScan.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vell::brisanca::ui
{
namespace
{
// The framework's own names in a properties file stored as XML.
const char* const propertiesTag = "PROPERTIES";
const char* const valueTag = "VALUE";

// The framework parses a UTF-8 file's raw bytes, not the text our reader
// decodes from them; the two are the same only for valid UTF-8 (or UTF-16,
// which both decode alike).
bool decodedAlike (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return true;
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += 3;
        size -= 3;
    }
    return juce::CharPointer_UTF8::isValidString (data, (int) size);
}

// Before it reads the whole file, the framework reads the root's tag alone
// from the first 8192 bytes, and reads nothing when it does not find it there.
bool rootTagComesFirst (const juce::MemoryBlock& bytes)
{
    const auto text = vell::textFromOutsideBytes (bytes.getData(), std::min (bytes.getSize(), (size_t) 8192));
    const auto outer = juce::XmlDocument (text).getDocumentElement (true);
    return outer != nullptr && outer->hasTagName (propertiesTag);
}

// Every value is parsed again as XML when the file is saved: it must be as
// safe to parse as the file itself.
bool safeToParseAgain (const juce::String& value)
{
    return ! value.containsIgnoreCase ("<!DOCTYPE") && ! vell::scanXml (value, vell::defaultMaxXmlDepth).refused;
}
} // namespace

bool settingsFileUsable (const juce::MemoryBlock& bytes)
{
    // A root without attributes (the framework writes none) keeps the reading
    // of its tag alone free of entities, wherever the 8192 bytes end.
    const auto root = vell::parseUntrustedXml (bytes.getData(), bytes.getSize());
    if (root == nullptr || ! root->hasTagName (propertiesTag) || root->getNumAttributes() > 0
        || ! decodedAlike (bytes) || ! rootTagComesFirst (bytes))
        return false;

    int entries = 0;
    for (const auto* value : root->getChildWithTagNameIterator (valueTag))
    {
        if (value->getStringAttribute ("name").isEmpty())
            continue;
        if (value->getFirstChildElement() == nullptr && ! safeToParseAgain (value->getStringAttribute ("val")))
            return false;
        ++entries;
    }
    return entries > 0 || ! vell::hasChildElements (*root);
}

juce::MemoryBlock settingsFileBytes (juce::PropertySet& settings)
{
    // As the framework's properties file makes its XML when it saves: a value
    // that parses as XML is kept as an element, any other as an attribute.
    juce::XmlElement doc (propertiesTag);
    const auto& all = settings.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute ("name", all.getAllKeys()[i]);
        if (auto element = juce::parseXML (all.getAllValues()[i]))
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", all.getAllValues()[i]);
    }

    juce::MemoryOutputStream out;
    doc.writeTo (out, {});
    return out.getMemoryBlock();
}

std::optional<juce::MemoryBlock> withNewestRecentSounds (const juce::MemoryBlock& bytes)
{
    // The framework writes the list as one attribute, its lines joined by a
    // reference to the line break, and writes '"' in a value as "&quot;".
    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    constexpr std::string_view opening = "<VALUE name=\"recent\" val=\"";
    constexpr std::string_view lineBreak = "&#10;";
    const auto at = text.find (opening);
    if (at == std::string_view::npos || text.find (opening, at + 1) != std::string_view::npos)
        return std::nullopt;
    const auto from = at + opening.size();
    const auto to = text.find ('"', from);
    if (to == std::string_view::npos)
        return std::nullopt;

    // Where the value ends when it keeps its first (newest) 0, 1, 2, ... sounds.
    std::vector<size_t> ends { from };
    for (auto end = text.find (lineBreak, from); end < to && (int) ends.size() <= maxRecentSounds;
         end = text.find (lineBreak, end + 1))
        ends.push_back (end);
    if ((int) ends.size() <= maxRecentSounds)
        ends.push_back (to);

    for (auto end = ends.rbegin(); end != ends.rend(); ++end)
    {
        juce::MemoryBlock cut (text.data(), *end);
        cut.append (text.data() + to, text.size() - to);
        if (settingsFileUsable (cut))
            return cut;
    }
    return std::nullopt;
}

bool setUsableSetting (juce::PropertySet& settings, const juce::String& key, const juce::var& value)
{
    juce::PropertySet trial (settings);
    trial.setValue (key, value);
    if (! settingsFileUsable (settingsFileBytes (trial)))
        return false;
    settings.setValue (key, value);
    return true;
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();
    const auto read = vell::readOutsideFile (file, maxSettingsFileBytes);

    const bool fine = read.status == vell::OutsideFile::Status::missing
                      || (read.wasRead() && (read.bytes.isEmpty() || settingsFileUsable (read.bytes)));
    const bool folder = file.isDirectory(); // the framework reads nothing from it and cannot save over it

    if (fine || folder)
        return std::make_unique<juce::PropertiesFile> (options);

    if (const auto newest = read.wasRead() ? withNewestRecentSounds (read.bytes) : std::nullopt)
        if (vell::writeWholeFile (file, newest->getData(), newest->getSize()))
            return std::make_unique<juce::PropertiesFile> (options);

    if (vell::keepAside (file, "bad", maxSettingsFileBytes))
        return std::make_unique<juce::PropertiesFile> (options);

    return std::make_unique<juce::PropertiesFile> (juce::File(), options);
}
} // namespace vell::brisanca::ui
