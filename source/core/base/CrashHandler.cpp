#include "core/base/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace tq
{
namespace
{
// The C library names the type and the function alike.
using SignalAction = struct sigaction;

constexpr int handledSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int numHandledSignals = sizeof(handledSignals) / sizeof(handledSignals[0]);
constexpr int maxFrames = 64;
constexpr int maxCodeRanges = 8;
constexpr std::size_t altStackSize = 64 * 1024;

struct CodeRange
{
    std::uintptr_t begin, end;
};

// Everything the signal handler reads. It is filled in completely before the
// first action is installed and not changed afterwards.
struct HandlerState
{
    CrashHandler::ReportWriter writer = nullptr;
    int utcOffsetSeconds = 0;
    CodeRange code[maxCodeRanges] = {};
    int numCodeRanges = 0;
    SignalAction previous[numHandledSignals] = {};
    void* altStack = nullptr;
};

HandlerState state;
std::atomic<bool> installed{ false };
std::atomic<bool> hooked{ false };
std::atomic<bool> reporting{ false };

int findOwnCode(dl_phdr_info* info, std::size_t, void*)
{
    const auto self = reinterpret_cast<std::uintptr_t>(&findOwnCode);
    bool containsSelf = false;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        const auto begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && self >= begin &&
            self < begin + segment.p_memsz)
            containsSelf = true;
    }

    if (!containsSelf)
        return 0;

    for (int i = 0; i < info->dlpi_phnum && state.numCodeRanges < maxCodeRanges; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
        {
            const auto begin = info->dlpi_addr + segment.p_vaddr;
            state.code[state.numCodeRanges++] = { begin, begin + segment.p_memsz };
        }
    }
    return 1;
}

bool isOwnCode(const void* address) noexcept
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < state.numCodeRanges; ++i)
        if (a >= state.code[i].begin && a < state.code[i].end)
            return true;
    return false;
}

const void* interruptedInstruction(const void* context) noexcept
{
    if (context == nullptr)
        return nullptr;
    const auto& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(machine.gregs[REG_RIP]);
#elif defined(__i386__)
    return reinterpret_cast<const void*>(machine.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(machine.pc);
#else
    juce::ignoreUnused(machine);
    return nullptr;
#endif
}

int slotOf(int signal) noexcept
{
    for (int i = 0; i < numHandledSignals; ++i)
        if (handledSignals[i] == signal)
            return i;
    return -1;
}

void reportIfOurs(int signal, const void* context)
{
    void* frames[maxFrames];
    const int numFrames = backtrace(frames, maxFrames);

    // The back-trace begins inside this handler; the interrupted code follows
    // the kernel's signal trampoline, the first frame that is not ours.
    int first = 0;
    while (first < numFrames && isOwnCode(frames[first]))
        ++first;

    const auto* pc = interruptedInstruction(context);
    bool ours = isOwnCode(pc);
    int start = first;
    for (int i = numFrames - 1; i >= first; --i)
    {
        ours = ours || isOwnCode(frames[i]);
        if (frames[i] == pc)
            start = i;
    }

    if (ours && state.writer != nullptr)
        state.writer({ signal, frames + start, numFrames - start });
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const int slot = slotOf(signal);

    // A second crash while a report is being written (a fault inside the
    // writer, or another thread) is only handed on.
    if (!reporting.exchange(true))
    {
        reportIfOurs(signal, context);
        reporting.store(false);
    }

    // Hand the signal to the previous owner: sent again to this thread with
    // its original details, it reaches that action as soon as this handler
    // returns, whether or not the interrupted instruction would fault again.
    if (slot >= 0)
        sigaction(signal, &state.previous[slot], nullptr);
    if (info == nullptr || syscall(SYS_rt_tgsigqueueinfo, getpid(), syscall(SYS_gettid), signal, info) != 0)
        raise(signal);

    errno = savedErrno;
}

bool isOurAction(const SignalAction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &onFatalSignal;
}

// A stack overflow leaves no room to run the handler on the crashed stack.
// The installing thread gets a stack of its own unless it already has one.
void provideAltStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
        return;

    void* memory = mmap(nullptr, altStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;

    stack_t ours{};
    ours.ss_sp = memory;
    ours.ss_size = altStackSize;
    if (sigaltstack(&ours, nullptr) == 0)
        state.altStack = memory;
    else
        munmap(memory, altStackSize);
}

// The stack can only be taken back on the thread that uses it; on any other
// thread it stays mapped, since a signal on that thread would still use it.
void releaseAltStack()
{
    stack_t current{};
    if (state.altStack == nullptr || sigaltstack(nullptr, &current) != 0 || current.ss_sp != state.altStack ||
        (current.ss_flags & SS_ONSTACK) != 0)
        return;

    stack_t disabled{};
    disabled.ss_flags = SS_DISABLE;
    if (sigaltstack(&disabled, nullptr) == 0)
    {
        munmap(state.altStack, altStackSize);
        state.altStack = nullptr;
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(std::int64_t days, int& year, int& month, int& day) noexcept
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = days - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// A number written with a fixed count of digits, padded with zeros.
struct Field
{
    std::int64_t value;
    int width;
};

template <std::size_t capacity, typename Fields>
void appendFields(FixedText<capacity>& text, const Fields& fields, const char* separator) noexcept
{
    const char* gap = "";
    for (const Field& field : fields)
    {
        text.append(gap);
        gap = separator;

        char digits[20];
        auto value = field.value;
        for (int i = field.width - 1; i >= 0; --i, value /= 10)
            digits[i] = static_cast<char>('0' + value % 10);
        text.append(digits, static_cast<std::size_t>(field.width));
    }
}

template <std::size_t capacity>
void appendFields(FixedText<capacity>& text, std::initializer_list<Field> fields,
                  const char* separator) noexcept
{
    appendFields<capacity, std::initializer_list<Field>>(text, fields, separator);
}

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) noexcept
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

struct UninstallAtUnload
{
    ~UninstallAtUnload() { CrashHandler::uninstall(); }
} uninstallAtUnload;
} // namespace

bool CrashHandler::install(ReportWriter writer)
{
    if (installed.exchange(true))
        return false;

    state.writer = writer;
    state.utcOffsetSeconds = juce::Time::getCurrentTime().getUTCOffsetSeconds();
    dl_iterate_phdr(&findOwnCode, nullptr);

    // The first back-trace loads the unwinder, which allocates; that must not
    // happen for the first time inside the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    provideAltStack();

    SignalAction ours{};
    ours.sa_sigaction = &onFatalSignal;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);

    for (int i = 0; i < numHandledSignals; ++i)
        sigaction(handledSignals[i], &ours, &state.previous[i]);

    hooked.store(true);
    return true;
}

void CrashHandler::uninstall()
{
    if (!hooked.exchange(false))
        return;

    for (int i = 0; i < numHandledSignals; ++i)
    {
        SignalAction current{};
        if (sigaction(handledSignals[i], nullptr, &current) == 0 && isOurAction(current))
            sigaction(handledSignals[i], &state.previous[i], nullptr);
    }

    releaseAltStack();
}

CrashHandler::Time CrashHandler::currentTime() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return formatTime(static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                      state.utcOffsetSeconds);
}

CrashHandler::Time CrashHandler::formatTime(std::int64_t utcMillis, int utcOffsetSeconds) noexcept
{
    const auto localMillis = utcMillis + static_cast<std::int64_t>(utcOffsetSeconds) * 1000;
    const auto localSeconds = floorDiv(localMillis, 1000);
    const auto millis = localMillis - localSeconds * 1000;
    const auto secondOfDay = localSeconds - floorDiv(localSeconds, 86400) * 86400;
    const auto hours = secondOfDay / 3600, minutes = secondOfDay / 60 % 60, seconds = secondOfDay % 60;

    int year = 0, month = 0, day = 0;
    civilFromDays(floorDiv(localSeconds, 86400), year, month, day);

    const Field date[] = { { year, 4 }, { month, 2 }, { day, 2 } };
    const Field clock[] = { { hours, 2 }, { minutes, 2 }, { seconds, 2 } };

    FixedText<sizeof(Time::iso8601)> iso;
    appendFields(iso, date, "-");
    iso.append("T");
    appendFields(iso, clock, ":");
    iso.append(".");
    appendFields(iso, { { millis, 3 } }, "");

    if (utcOffsetSeconds == 0)
    {
        iso.append("Z");
    }
    else
    {
        const auto offsetMinutes = (utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds) / 60;
        iso.append(utcOffsetSeconds < 0 ? "-" : "+");
        appendFields(iso, { { offsetMinutes / 60, 2 }, { offsetMinutes % 60, 2 } }, ":");
    }

    FixedText<sizeof(Time::fileStamp)> stamp;
    appendFields(stamp, date, "");
    stamp.append("-");
    appendFields(stamp, clock, "");

    Time time{};
    std::memcpy(time.iso8601, iso.data(), iso.size() + 1);
    std::memcpy(time.fileStamp, stamp.data(), stamp.size() + 1);
    return time;
}

void CrashHandler::writeStack(int fd, const Crash& crash) noexcept
{
    // backtrace_symbols_fd ends its lines with a bare line feed; they pass
    // through a pipe to get the CR LF line ends of the rest of the report. The
    // pipe does not block, so an overlong line is cut rather than hanging.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        backtrace_symbols_fd(crash.frames, crash.numFrames, fd);
        return;
    }

    for (int i = 0; i < crash.numFrames; ++i)
    {
        backtrace_symbols_fd(crash.frames + i, 1, pipeEnds[1]);

        char chunk[512];
        FixedText<2 * sizeof(chunk) + 1> converted;
        char previous = 0;
        for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof(chunk))) > 0;)
        {
            converted.clear();
            for (ssize_t k = 0; k < n; previous = chunk[k++])
            {
                if (chunk[k] == '\n' && previous != '\r')
                    converted.append("\r");
                converted.append(chunk + k, 1);
            }
            writeAll(fd, converted.data(), converted.size());
        }
    }

    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

void CrashHandler::writeAll(int fd, const char* bytes, std::size_t count) noexcept
{
    while (count > 0)
    {
        const auto written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

} // namespace tq
