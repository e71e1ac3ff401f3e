#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace tq
{

// A table of Size floats that writers replace and the audio thread reads
// without ever waiting.
//
// Conceptually there are two tables: the active one that readers use and the
// inactive one a writer fills before making it active. A reader may still be
// inside the previously active table when the next change arrives, so a third
// buffer lets that change go elsewhere, and each reader pins the buffer it is
// reading: a writer only ever fills a buffer that is neither active nor pinned,
// so a reader always sees one complete table however far it lags.
//
// Readers never block (a pin is two atomic counter updates). Writers are
// serialised among themselves and, in the rare case that both spare buffers
// are pinned, yield until a reader lets go; hold a View only for the duration
// of one read or one audio block, and never while publishing to the same table.
template <int Size>
class PublishedTable
{
public:
    static constexpr int size = Size;
    static constexpr int numBuffers = 3;

    // A pinned, complete table.
    class View
    {
    public:
        explicit View(const PublishedTable& table) noexcept
            : owner(table)
        {
            // Sequentially consistent on purpose: the pin must be visible to a
            // writer before we trust the index we pinned, or a writer choosing
            // its target could miss us (and we it).
            for (;;)
            {
                index = owner.active.load();
                owner.pins[(std::size_t)index].fetch_add(1);
                if (owner.active.load() == index)
                    break;
                owner.pins[(std::size_t)index].fetch_sub(1);
            }
        }

        ~View() { owner.pins[(std::size_t)index].fetch_sub(1); }

        View(const View&) = delete;
        View& operator=(const View&) = delete;

        const float* data() const noexcept { return owner.buffers[(std::size_t)index].data(); }
        float operator[](int i) const noexcept { return data()[i]; }

    private:
        const PublishedTable& owner;
        int index = 0;
    };

    // Calls fill(float* buffer) on every buffer; only before the table is shared.
    template <typename Fill>
    void initialiseAll(Fill&& fill)
    {
        for (auto& buffer : buffers)
            fill(buffer.data());
    }

    // Calls fill(float* destination) on a buffer no reader can see, then makes
    // it the active table.
    template <typename Fill>
    void publish(Fill&& fill)
    {
        const std::lock_guard<std::mutex> writerLock(writerMutex);
        const int target = waitForFreeBuffer();
        fill(buffers[(std::size_t)target].data());
        active.store(target);
    }

    View read() const noexcept { return View(*this); }

private:
    int waitForFreeBuffer() const
    {
        const int current = active.load();
        for (;;)
        {
            for (int step = 1; step < numBuffers; ++step)
            {
                const int candidate = (current + step) % numBuffers;
                if (pins[(std::size_t)candidate].load() == 0)
                    return candidate;
            }
            std::this_thread::yield();
        }
    }

    std::array<std::array<float, Size>, numBuffers> buffers{};
    std::atomic<int> active{ 0 };
    mutable std::array<std::atomic<int>, numBuffers> pins{};
    std::mutex writerMutex;
};

} // namespace tq
