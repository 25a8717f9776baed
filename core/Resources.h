#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

namespace suvel
{

/** The files compiled into every deliverable: the parameter registry, the factory presets,
    the tone lexicon and the editor's pictures. The two tables run in parallel. */
constexpr int resourceCount = 20;
extern const char* const resourceIdentifiers[resourceCount];
extern const char* const resourceFileNames[resourceCount];

/** The bytes of the embedded file with this identifier (exact, case-sensitive match) and
    their count; null and 0 for a null or empty string, an unknown identifier, or a file
    that this build does not embed. */
const char* getNamedResource (const char* identifierUtf8, int& sizeInBytes);

/** The editor's artwork by slot: 0 input, 1-3 the amplifier finishes, 4 cabinet, 6 modulation
    and settings, 8 library sidebar, 11 output, 12 effects, 13 word mark. Slots 5, 7, 9 and 10
    stay null, and so does any picture that fails to decode. */
constexpr int pageImageCount = 14;
using PageImages = std::array<juce::Image, pageImageCount>;

/** The process-wide decoded artwork, shared by every holder while any holder keeps it and
    decoded afresh once all of them have let it go. Message thread only. */
std::shared_ptr<PageImages> getPageImages();

} // namespace suvel
