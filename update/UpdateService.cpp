#include "update/UpdateService.h"

namespace suvel
{

UpdateService::UpdateService (bool automaticChecks) : automaticChecksEnabled (automaticChecks) {}

UpdateService::~UpdateService() = default;

juce::String UpdateService::getStatus() const
{
    return "Update checks are not available in this build.";
}

} // namespace suvel
