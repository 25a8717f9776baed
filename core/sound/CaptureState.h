#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace suvel
{

/** The capture part of a host state block: the amp source, the capture's two switches, its name
    and SHA-256, and the file's bytes (zlib-compressed, base64) so that a project reopens with the
    same sound where the file was never seen. */
struct CaptureStateRecord
{
    bool playCapture = false;
    bool normaliseLoudness = true;
    bool inputCalibration = false;
    juce::String name, sha256;
    juce::MemoryBlock bytes; // empty: no capture, or one too large to carry
};

/** The "Capture" child of the state tree. The bytes are left out when they would take more than
    maxCarriedBytes in the block. */
juce::ValueTree makeCaptureState (const CaptureStateRecord& record);

/** Reads the "Capture" child; a tree without one gives the defaults (the modeled amp, no
    capture). False with the reason when the child is damaged. */
bool readCaptureState (const juce::ValueTree& captureChild, CaptureStateRecord& record, juce::String& error);

constexpr int maxCarriedCaptureBytes = 8 * 1024 * 1024;

} // namespace suvel
