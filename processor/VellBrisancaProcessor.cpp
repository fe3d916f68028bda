#include "processor/VellBrisancaProcessor.h"

namespace vell::brisanca
{
VellBrisancaProcessor::VellBrisancaProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Capture In", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VellBrisancaProcessor::~VellBrisancaProcessor() = default;

void VellBrisancaProcessor::prepareToPlay (double, int) {}

bool VellBrisancaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    const auto in = layouts.getMainInputChannelSet();
    return in.isDisabled() || in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

void VellBrisancaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* VellBrisancaProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace vell::brisanca

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vell::brisanca::VellBrisancaProcessor();
}
