#pragma once

namespace suvel
{

/** The program's version ("0.2.0"), the project version of the build. */
extern const char* const programVersion;

/** Release sequence number of this build; only an update document with a higher "sequence" is an
    update. Set in the build next to the version, so that a release raises both in one place. */
extern const int buildSequence;

} // namespace suvel
