#pragma once

namespace tq
{

// The host's tempo for one audio block, asked for only when a synced stage
// needs it and then only once: a play-head query is a call into the host, and
// most patches sync nothing.
//
// Borrows the query, which must outlive this object; the query returns beats
// per minute, already defaulted when the host reports none. Nothing here
// allocates, so it is safe to build one per block on the audio thread.
class BlockTempo
{
public:
    template <typename Query>
    explicit BlockTempo(const Query& query) noexcept
        : context(&query)
        , ask([](const void* q) { return (*static_cast<const Query*>(q))(); })
    {
    }

    // A temporary query would be gone before it is asked.
    template <typename Query>
    BlockTempo(const Query&& query) = delete;

    BlockTempo(const BlockTempo&) = delete;
    BlockTempo& operator=(const BlockTempo&) = delete;

    float get()
    {
        if (!known)
        {
            tempo = ask(context);
            known = true;
        }
        return tempo;
    }

private:
    const void* context;
    float (*ask)(const void*);
    float tempo = 0.0f;
    bool known = false;
};

} // namespace tq
