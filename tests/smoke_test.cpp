/*
 * Prepares a stereo processor before handing it one block, since processBlock relies on
 * prepareToPlay, and checks the buffer keeps its length.
 */
#include "processor/VellBrisancaProcessor.h"

#include <gtest/gtest.h>

TEST (Smoke, ProcessorRendersABlock)
{
    vell::brisanca::VellBrisancaProcessor processor;
    processor.setPlayConfigDetails (2, 2, 44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getNumSamples(), 512);
}
