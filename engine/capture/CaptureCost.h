#pragma once

#include "CaptureDescription.h"

namespace suvel
{

/** The work of one sample of a single model (not a container or a sequence), in the units the
    players spend their time on. */
struct CaptureWork
{
    double fusedMacs = 0.0;   // multiply-adds of WaveNet layers that run in one fused pass
    double frameMacs = 0.0;   // multiply-adds of matrix-vector products made a frame at a time
    double firMacs = 0.0;     // multiply-adds of a Linear's direct sum
    double scalarActivations = 0.0; // activations worked out one value at a time (vector passes count with their products)
    double products = 0.0;    // matrix-vector products (calls), each with a fixed cost
};

CaptureWork captureModelWork (const CaptureDescription& model) noexcept;

/** What playing a capture costs, estimated from its shape alone (before anything is built), in
    nanoseconds of one processor core per sample. */
double estimatedNanosecondsPerSample (const CaptureDescription& description) noexcept;

/** The share of one core (1: all of it) the capture takes to play in real time at its own rate
    (48 kHz when the file does not say). */
double estimatedCoreShare (const CaptureDescription& description) noexcept;

/** Captures estimated to take more than this share of a core are refused. Measured against the
    estimate, the players took at most 1.08 times it (1.07 with the wide vector unit), and runs on
    the shared test machine vary by up to 30%: a capture let through takes at most about 70% of a
    core, which leaves the rest of the sound room. */
constexpr double maxCaptureCoreShare = 0.5;

} // namespace suvel
