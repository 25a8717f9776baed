#pragma once

#include <atomic>
#include <memory>

namespace suvel
{

/** Passes objects made on a message (or loading) thread to the audio thread, and the ones the
    audio thread no longer uses back, with no lock and no wait on either side: one slot each way.

    Only the message thread makes and frees objects. A newer post replaces one the audio thread
    has not taken yet (that one was never seen by it). The audio thread takes at most what was
    posted last, and hands back through retire(), which succeeds while the slot back is free; the
    message thread empties it with collectRetired() (post does so too). */
template <typename Object>
class Handover
{
public:
    Handover() = default;
    ~Handover() { clear(); }

    /** Message thread: the object the audio thread takes next, replacing one not yet taken. */
    void post (std::unique_ptr<Object> object)
    {
        collectRetired();
        delete pending.exchange (object.release(), std::memory_order_acq_rel);
    }

    /** Message thread: frees what the audio thread handed back. */
    void collectRetired()
    {
        delete retired.exchange (nullptr, std::memory_order_acq_rel);
    }

    /** Message thread, with the audio thread stopped or not using this: frees both slots. */
    void clear()
    {
        delete pending.exchange (nullptr, std::memory_order_acq_rel);
        collectRetired();
    }

    /** Audio thread: whether an object waits to be taken. */
    bool hasPending() const noexcept { return pending.load (std::memory_order_relaxed) != nullptr; }

    /** Audio thread: whether retire() would succeed now. Only the audio thread fills the slot, so
        it stays free until the audio thread's next retire(). */
    bool canRetire() const noexcept { return retired.load (std::memory_order_acquire) == nullptr; }

    /** Audio thread: the object posted last, or null; the caller owns it until it retires it. */
    Object* take() noexcept { return pending.exchange (nullptr, std::memory_order_acq_rel); }

    /** Audio thread: hands an object it no longer uses back to be freed, when the slot back is
        free; false (and the caller still owns it) when it is not. Null is handed back at once. */
    bool retire (Object* object) noexcept
    {
        if (object == nullptr)
            return true;

        if (! canRetire())
            return false;

        retired.store (object, std::memory_order_release);
        return true;
    }

private:
    static_assert (std::atomic<Object*>::is_always_lock_free, "the audio thread must never wait");

    std::atomic<Object*> pending { nullptr }, retired { nullptr };

    Handover (const Handover&) = delete;
    Handover& operator= (const Handover&) = delete;
};

} // namespace suvel
