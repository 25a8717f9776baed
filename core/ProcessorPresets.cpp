#include "core/SuvelProcessor.h"

bool SuvelProcessor::applyPreset (int)
{
    // No preset can be loaded until the factory library is embedded.
    return false;
}
