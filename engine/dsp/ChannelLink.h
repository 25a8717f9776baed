#pragma once

#include <cstddef>
#include <cstring>

namespace suvel
{

/** Whether a stereo section computes a signal that is the same on both channels once: while both
    channels hold the same state and the input is the same on both. While linked, only the left
    state moves and the right one stays behind; input that differs hands the left state to the
    right first, and states found equal again (after a reset, or once the channels have converged)
    link them again. The section supplies copyLeftToRight () and channelsMatch () of its own state. */
class ChannelLink
{
public:
    bool isLinked() const noexcept { return linked; }

    /** Both channels start equal again: linked wherever the shortcut is allowed. */
    void reset() noexcept { linked = allowed; }

    /** Whether the shortcut may be taken (on by default). Turning it off while linked catches the
        right state up first. */
    template <typename CopyLeftToRight>
    void setAllowed (bool shouldAllow, CopyLeftToRight&& copyLeftToRight) noexcept
    {
        if (linked && ! shouldAllow)
            copyLeftToRight();

        allowed = shouldAllow;
        linked = linked && shouldAllow;
    }

    /** Decides whether the coming n input samples run once for both channels. */
    template <typename CopyLeftToRight, typename ChannelsMatch>
    bool update (const float* left, const float* right, int n, CopyLeftToRight&& copyLeftToRight,
                 ChannelsMatch&& channelsMatch) noexcept
    {
        const bool sameInput = std::memcmp (left, right, (size_t) n * sizeof (float)) == 0;

        if (linked && ! sameInput)
        {
            copyLeftToRight();
            linked = false;
        }
        else if (! linked && allowed && sameInput && channelsMatch())
        {
            linked = true;
        }

        return linked;
    }

private:
    bool allowed = true;
    bool linked = true;
};

} // namespace suvel
