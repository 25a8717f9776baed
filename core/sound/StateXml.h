#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace suvel
{

/** The XML document of a host state block (the framework's "VC2!" binary wrapping), read the
    way juce::AudioProcessor::getXmlFromBinary reads it. Gives null for a block without that
    wrapping, and also for documents that the framework's recursive parser could not read
    safely: text that is not well-formed UTF-8, a document type declaration (whose entities can expand into elements without
    bound), more elements than a host thread's stack can nest, or a character reference that runs
    into the end of the text. The text ends at its first zero byte. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

constexpr int maxStateElements = 512;

} // namespace suvel
