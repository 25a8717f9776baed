#pragma once

#include "editor/SuvelEditor.h"
#include "plugin/SuvelProcessor.h"

#include <memory>

namespace suvel::test
{

/** The editor as a host opens it. */
inline std::unique_ptr<SuvelEditor> openEditor (SuvelProcessor& processor)
{
    return std::unique_ptr<SuvelEditor> (dynamic_cast<SuvelEditor*> (processor.createEditor()));
}

} // namespace suvel::test
