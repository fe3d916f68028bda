#pragma once

// Setting the root key from the WALL sound's own pitch: the nearest note goes
// to ROOT KEY and TUNE makes up the rest, as one undo step "ROOT KEY".

class VellBrisancaProcessor;

namespace vell::brisanca
{
// Applies a detected pitch (a fractional MIDI note, or below 0 for none) and
// posts the ROOT KEY line through the processor's status callback. No pitch
// posts the NO CLEAR PITCH line and changes nothing. Message thread.
void applyRootKey (VellBrisancaProcessor& processor, double pitch);

// Detects the pitch of the WALL sound between START and END and applies it;
// does nothing at all without a WALL sound or with an empty one.
void detectRootKey (VellBrisancaProcessor& processor);
} // namespace vell::brisanca
