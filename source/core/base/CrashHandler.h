#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace tq
{

// Text in a fixed buffer, so crash reports can be prepared before a crash and
// put together inside a signal handler without allocating. Text that does not
// fit is cut off and marks the buffer as overflowed.
template <std::size_t capacity>
class FixedText
{
public:
    void append(const char* text, std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            push(text[i]);
    }

    void append(const char* text) noexcept
    {
        while (*text != 0)
            push(*text++);
    }

    // Every line feed not already preceded by a carriage return becomes CR LF,
    // the line ends of the log and the crash reports.
    void appendWithCrLf(const char* text) noexcept
    {
        for (char previous = 0; *text != 0; previous = *text++)
        {
            if (*text == '\n' && previous != '\r')
                push('\r');
            push(*text);
        }
    }

    void clear() noexcept
    {
        length = 0;
        overflowed = false;
        buffer[0] = 0;
    }

    const char* data() const noexcept { return buffer; }
    std::size_t size() const noexcept { return length; }
    bool isComplete() const noexcept { return !overflowed; }

private:
    void push(char c) noexcept
    {
        if (length + 1 < capacity)
        {
            buffer[length++] = c;
            buffer[length] = 0;
        }
        else
        {
            overflowed = true;
        }
    }

    char buffer[capacity] = {};
    std::size_t length = 0;
    bool overflowed = false;
};

// The plug-in lives inside a host process together with other plug-ins, so its
// fatal-signal hook must stay out of everybody else's way: it reports only
// crashes that involve this library's own code, does nothing inside the signal
// handler that could allocate or lock, always hands the signal on to whatever
// action was installed before, and goes away again when the library unloads.
class CrashHandler
{
public:
    // A crash as the signal handler saw it; the frames begin at the
    // interrupted code, the handler's own frames are left out.
    struct Crash
    {
        int signal;
        void* const* frames;
        int numFrames;
    };

    // Runs on the crashing thread inside the signal handler: only
    // async-signal-safe calls are allowed.
    using ReportWriter = void (*)(const Crash& crash);

    // The local time of a crash, formatted for the report and its file name.
    struct Time
    {
        char iso8601[32];   // "2024-05-01T13:04:05.123+02:00", "Z" for offset zero
        char fileStamp[16]; // "20240501-130405"
    };

    // Hooks SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT for the whole process so
    // that crashes in this library reach the writer. Everything the handler
    // needs later (this library's code range, the current UTC offset, a warmed
    // up unwinder, an alternate signal stack for the calling thread) is set up
    // here. Only the first call in a process does anything; returns whether it
    // was this one.
    static bool install(ReportWriter writer);

    // Gives each signal back to the action that was there before, unless
    // someone else has replaced ours since. Runs by itself when the library
    // unloads.
    static void uninstall();

    // Now, in the local time zone as it was at install. Async-signal-safe.
    static Time currentTime() noexcept;

    // The local time of a UTC instant under the given offset, without the C
    // library's time-zone code. Async-signal-safe.
    static Time formatTime(std::int64_t utcMillis, int utcOffsetSeconds) noexcept;

    // Writes the symbol line of every frame to the file, each ended by CR LF.
    // Async-signal-safe.
    static void writeStack(int fd, const Crash& crash) noexcept;

    // Writes all bytes, retrying after interruptions; failures are ignored.
    // Async-signal-safe.
    static void writeAll(int fd, const char* bytes, std::size_t count) noexcept;
};

} // namespace tq
