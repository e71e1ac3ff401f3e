/*
 * Checks the crash handler's time formatting against fixed cases and the C library's calendar,
 * then crashes real processes and examines what they leave behind. Each crash runs in the child of
 * a death test, which installs handlers and dies, while the parent judges the exit status, the
 * marker file and the reports under a data root both share. Where an earlier handler must still
 * get the signal, the child installs previousHandler before the crash handler. Exit code 42 and
 * the marker text then show that the signal was passed on.
 */
#include <gtest/gtest.h>

#include "core/base/CrashHandler.h"
#include "core/base/DataFolders.h"
#include "core/base/PluginLog.h"
#include "support/TempDataRoot.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <random>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
//==============================================================================
// Local time without the C library

std::int64_t utcMillis(int year, int month, int day, int hours, int minutes, int seconds, int millis)
{
    // JUCE counts months from 0, and the final false reads the fields as UTC instead of local
    // time.
    return juce::Time(year, month - 1, day, hours, minutes, seconds, millis, false).toMilliseconds();
}

TEST(CrashTimeTest, FormatsLocalTimeFromUtcAndOffset)
{
    struct Case
    {
        // Milliseconds since 1970 UTC; the offset is in seconds east of UTC.
        std::int64_t utc;
        int offset;
        const char* iso;
        const char* stamp;
    };
    // Most offsets move the time over a date boundary: -3600 takes 1 March 2100 back to 28
    // February, because 2100 is no leap year. -1800 must print as -00:30, keeping the sign
    // although the hour part is zero. In the last row local time lies before the epoch, where a
    // division rounding toward zero would give the wrong day.
    const Case cases[] = {
        { 0, 0, "1970-01-01T00:00:00.000Z", "19700101-000000" },
        { utcMillis(2024, 2, 29, 12, 34, 56, 789), 19800, "2024-02-29T18:04:56.789+05:30",
          "20240229-180456" },
        { utcMillis(2023, 12, 31, 23, 30, 0, 5), 3600, "2024-01-01T00:30:00.005+01:00", "20240101-003000" },
        { utcMillis(2024, 3, 1, 1, 0, 0, 0), -10800, "2024-02-29T22:00:00.000-03:00", "20240229-220000" },
        { utcMillis(2100, 3, 1, 0, 0, 0, 999), -3600, "2100-02-28T23:00:00.999-01:00", "21000228-230000" },
        { utcMillis(2000, 2, 29, 23, 59, 59, 0), -1800, "2000-02-29T23:29:59.000-00:30", "20000229-232959" },
        { utcMillis(1970, 1, 1, 0, 0, 0, 0), -3600, "1969-12-31T23:00:00.000-01:00", "19691231-230000" },
    };

    for (const auto& c : cases)
    {
        const auto time = tq::CrashHandler::formatTime(c.utc, c.offset);
        EXPECT_STREQ(time.iso8601, c.iso);
        EXPECT_STREQ(time.fileStamp, c.stamp);
    }
}

TEST(CrashTimeTest, AgreesWithTheCalendarOverTwoCenturies)
{
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937_64 random(20240229);
    // From 365 days before the epoch to 73000 days after it, which takes in negative times, the
    // leap year 2000 and the common year 2100.
    std::uniform_int_distribution<std::int64_t> seconds(-86400LL * 365, 86400LL * 365 * 200);
    std::uniform_int_distribution<int> offsets(-14 * 4, 14 * 4);

    for (int i = 0; i < 20000; ++i)
    {
        const auto utc = seconds(random);
        // Quarter-hour steps of 900 seconds, up to 56 of them or 14 hours either way.
        const int offset = offsets(random) * 900;
        // With the offset added first, gmtime_r yields the local wall clock without consulting the
        // machine's time zone.
        const time_t local = static_cast<time_t>(utc + offset);
        std::tm calendar{};
        gmtime_r(&local, &calendar);
        char expected[32];
        strftime(expected, sizeof(expected), "%Y%m%d-%H%M%S", &calendar);

        ASSERT_STREQ(tq::CrashHandler::formatTime(utc * 1000, offset).fileStamp, expected) << "utc " << utc;
    }
}

//==============================================================================
// Crash reports, each in a fresh process

constexpr const char* sharedRootVariable = "TARQUELL_CRASH_TEST_ROOT";
// A plain array filled by SetUp, so that previousHandler needs no allocation to find its path
// while handling a signal.
char markerPath[PATH_MAX];

using SignalAction = struct sigaction;

// Stands in for the host's own crash handling: it leaves the signal and its
// origin code in a marker file and ends the process with a code of its own.
void appendNumber(char*& out, long value)
{
    // Digits are stored lowest first and copied out in reverse, so 139 is stored as 9, 3, 1. No
    // terminator is written; out ends up just past the last character.
    char digits[24];
    int count = 0;
    // Negating as unsigned keeps the smallest long from overflowing. The loop below runs at least
    // once, so 0 still gives one digit.
    auto magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do
        digits[count++] = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    if (value < 0)
        *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
}

// Sticks to open, write, close and _exit, which may be called in a signal handler; stdio or
// allocation could hang if the crash interrupted them.
void previousHandler(int signal, siginfo_t* info, void*)
{
    char text[64] = "signal ";
    char* out = text + 7;
    appendNumber(out, signal);
    for (const char* label = " code "; *label != 0;)
        *out++ = *label++;
    appendNumber(out, info->si_code);

    const int fd = open(markerPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    juce::ignoreUnused(write(fd, text, static_cast<size_t>(out - text)));
    close(fd);
    // _exit skips exit handlers and static destructors, which must not run in a crashed process.
    _exit(42);
}

// Must match what previousHandler writes, character for character: on Linux a null write gives
// "signal 11 code 1".
std::string markerFor(int signal, int code)
{
    return "signal " + std::to_string(signal) + " code " + std::to_string(code);
}

// Does nothing; the tests use its address to recognise a handler other than previousHandler.
void otherHandler(int) {}

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

void installPreviousHandler()
{
    SignalAction action{};
    action.sa_sigaction = &previousHandler;
    // SA_SIGINFO selects the three-argument form; previousHandler needs its siginfo_t to read the
    // origin code.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals)
        sigaction(signal, &action, nullptr);
}

void installOtherHandler(int signal)
{
    SignalAction action{};
    action.sa_handler = &otherHandler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

bool isPreviousHandler(int signal)
{
    SignalAction current{};
    sigaction(signal, nullptr, &current);
    // The two handler fields may share storage, so the flag decides which one is meaningful before
    // the address is compared.
    return (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &previousHandler;
}

bool isOtherHandler(int signal)
{
    SignalAction current{};
    sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == &otherHandler;
}

// Called in the child only, so the parent's limit is untouched while the expected crash leaves no
// core file.
void withoutCoreFile()
{
    const rlimit none{ 0, 0 };
    setrlimit(RLIMIT_CORE, &none);
}

bool hasAltStack()
{
    // A null first argument only queries the calling thread's alternate signal stack.
    stack_t current{};
    sigaltstack(nullptr, &current);
    return (current.ss_flags & SS_DISABLE) == 0;
}

// The test binary links the plug-in's shared code, so for the handler the
// test's own functions are this library's code.
[[gnu::noinline]] void dereferenceNull()
{
    // Volatile on both the pointer and its target makes the compiler keep the load and the store
    // instead of optimising the null write away.
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

[[gnu::noinline]] void abortInOwnCode()
{
    // The signal is raised inside the C library, so own code appears only among the callers, not
    // at the place of the signal.
    std::abort();
}

// A thread that runs nothing but the C library, like a host or another
// plug-in would, and aborts there.
void abortOnForeignThread()
{
    // abort itself is the thread's start routine; a lambda around it would put a frame of this
    // binary on the stack and turn the case into a crash in own code.
    const auto start = reinterpret_cast<void* (*)(void*)>(reinterpret_cast<void (*)()>(&std::abort));
    pthread_t thread;
    pthread_create(&thread, nullptr, start, nullptr);
    pthread_join(thread, nullptr);
}

std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block.toString().toStdString();
}

// Splits at CR LF pairs only, so a lone line feed stays inside its line for the caller to detect.
// "a\r\nb" gives "a" and "(unterminated) b", while "a\r\n" gives just "a".
std::vector<std::string> crLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    if (begin != text.size())
        lines.push_back("(unterminated) " + text.substr(begin));
    return lines;
}

// Death tests run their statement in a freshly started copy of this binary,
// which goes through the test body again up to that statement. Both copies
// must use the same data root, so the first hands its root to the second
// through the environment.
class CrashHandlerDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The "threadsafe" style is what starts the fresh copy; the "fast" style would merely
        // fork.
        GTEST_FLAG_SET(death_test_style, "threadsafe");

        // A set variable marks the child, which adopts the parent's root and leaves ownRoot null.
        if (const char* inherited = std::getenv(sharedRootVariable))
        {
            root = juce::File(inherited);
            tq::DataFolders::setUserDataRoot(root);
        }
        else
        {
            ownRoot = std::make_unique<tq::test::ScopedTempDataRoot>();
            root = ownRoot->root();
            setenv(sharedRootVariable, root.getFullPathName().toRawUTF8(), 1);
        }

        marker = root.getChildFile("previous-handler.txt");
        marker.getFullPathName().copyToUTF8(markerPath, sizeof(markerPath));
    }

    void TearDown() override
    {
        // Only the process that set the variable clears it. Left behind, it would make the next
        // test's SetUp take the old root for an inherited one.
        if (ownRoot != nullptr)
            unsetenv(sharedRootVariable);
    }

    juce::Array<juce::File> crashReports() const
    {
        return root.getChildFile("Tarquell")
            .getChildFile("logs")
            .findChildFiles(juce::File::findFiles, false, "crash-*");
    }

    // Runs in the parent once the child has died. Line positions are fixed: title at 0, details at
    // 1 to 5, a blank at 6, the stack heading at 7, then the frames and a closing blank line.
    void expectOneWellFormedReport() const
    {
        const auto reports = crashReports();
        ASSERT_EQ(reports.size(), 1);
        const auto name = reports[0].getFileName().toStdString();
        std::smatch stamp;
        ASSERT_TRUE(std::regex_match(
            name, stamp, std::regex("crash-(\\d{4})(\\d\\d)(\\d\\d)-(\\d\\d)(\\d\\d)(\\d\\d)\\.log")))
            << name;

        const auto lines = crLfLines(bytesOf(reports[0]));
        // Eight lines up to the stack heading, at least one frame and the closing blank line.
        ASSERT_GE(lines.size(), 10u);

        std::smatch title;
        ASSERT_TRUE(
            std::regex_match(lines[0], title,
                             std::regex("===== Tarquell crash at "
                                        "((\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)\\.\\d{3}"
                                        "(Z|[+-]\\d\\d:\\d\\d)) =====")))
            << lines[0];
        // Group 1 of the title is the whole timestamp, so its fields sit one group later: stamp[1]
        // and title[2] are both the year.
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(stamp[i], title[i + 1])
                << "file name and title disagree: " << name << " / " << lines[0];

        // The time was formatted by hand from an offset cached at install;
        // it must be the same local time and offset JUCE gives.
        const auto now = juce::Time::getCurrentTime();
        const auto crashTime = juce::Time::fromISO8601(juce::String(title[1].str()));
        // The two minutes allow for the time between the crash and this check.
        EXPECT_LT(std::abs((now - crashTime).inSeconds()), 120.0) << lines[0];
        EXPECT_TRUE(now.toISO8601(true).endsWith(juce::String(title[8].str()))) << lines[0];

        EXPECT_EQ(lines[1], "Version:     1.0.1");
        EXPECT_TRUE(std::regex_match(
            lines[2], std::regex("Build:       [A-Z][a-z]{2} [ 123]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d")))
            << lines[2];
        EXPECT_EQ(lines[3], "OS:          " + juce::SystemStats::getOperatingSystemName().toStdString());
        EXPECT_EQ(lines[4], ("CPU:         " + juce::SystemStats::getCpuVendor() + " / " +
                             juce::String(juce::SystemStats::getNumCpus()) + " cores")
                                .toStdString());
        EXPECT_EQ(lines[5], "Memory (MB): " + std::to_string(juce::SystemStats::getMemorySizeInMegabytes()));
        EXPECT_EQ(lines[6], "");
        EXPECT_EQ(lines[7], "-- Stack --");
        EXPECT_EQ(lines.back(), "");

        const auto binary = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileName();
        bool mentionsBinary = false;
        // Stops before the closing blank line, since a frame line must not be empty.
        for (size_t i = 8; i + 1 < lines.size(); ++i)
        {
            EXPECT_FALSE(lines[i].empty()) << "frame line " << i;
            EXPECT_EQ(lines[i].find('\n'), std::string::npos) << "bare line feed in frame line " << i;
            mentionsBinary = mentionsBinary || juce::String(lines[i]).contains(binary);
        }
        EXPECT_TRUE(mentionsBinary) << bytesOf(reports[0]);
    }

    juce::File root, marker;
    std::unique_ptr<tq::test::ScopedTempDataRoot> ownRoot;
};

// One way to crash in own code; the name becomes part of the test's name, so it must suit a
// GoogleTest identifier.
struct OwnCrash
{
    const char* name;
    void (*crash)();
    int signal, code; // as the previous handler must see them
};

class CrashInOwnCodeTest : public CrashHandlerDeathTest, public ::testing::WithParamInterface<OwnCrash>
{
};

TEST_P(CrashInOwnCodeTest, WritesReportThenReachesThePreviousHandler)
{
    // The block runs in the child only. The crash handler goes in second, so that it finds
    // previousHandler to pass the signal on to.
    EXPECT_EXIT(
        {
            installPreviousHandler();
            tq::PluginLog::installCrashHandler();
            GetParam().crash();
        },
        ::testing::ExitedWithCode(42), "");

    EXPECT_EQ(bytesOf(marker), markerFor(GetParam().signal, GetParam().code));
    expectOneWellFormedReport();
}

// SEGV_MAPERR is the code for an address with no mapping, SI_TKILL the one for a signal a thread
// sends itself, as abort does.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashInOwnCodeTest,
                         ::testing::Values(OwnCrash{ "NullPointer", &dereferenceNull, SIGSEGV, SEGV_MAPERR },
                                           OwnCrash{ "Abort", &abortInOwnCode, SIGABRT, SI_TKILL }),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CrashHandlerDeathTest, CrashInOwnCodeStillEndsTheProcessWithTheSignalByDefault)
{
    // With no earlier handler, the process must die by the signal itself; a normal exit with any
    // code would fail here.
    EXPECT_EXIT(
        {
            withoutCoreFile();
            tq::PluginLog::installCrashHandler();
            dereferenceNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    expectOneWellFormedReport();
}

TEST_F(CrashHandlerDeathTest, CrashOutsideOwnCodeLeavesNoReportAndReachesThePreviousHandler)
{
    EXPECT_EXIT(
        {
            installPreviousHandler();
            tq::PluginLog::installCrashHandler();
            abortOnForeignThread();
        },
        ::testing::ExitedWithCode(42), "");

    EXPECT_EQ(bytesOf(marker), markerFor(SIGABRT, SI_TKILL));
    EXPECT_TRUE(crashReports().isEmpty());
}

TEST_F(CrashHandlerDeathTest, UninstallGivesBackOnlyTheSignalsStillOurs)
{
    // Expectations failing in the child would not reach the parent, so the results gather in ok
    // and leave as exit code 7 or 1. There must be no alternate stack at the start, or its absence
    // after uninstall would prove nothing.
    EXPECT_EXIT(
        {
            installPreviousHandler();
            const bool hadAltStack = hasAltStack();

            tq::PluginLog::installCrashHandler();
            bool ok = !hadAltStack && hasAltStack();
            for (const int signal : fatalSignals)
                ok = ok && !isPreviousHandler(signal);

            // The host takes SIGBUS over; a second install must not take it back.
            installOtherHandler(SIGBUS);
            tq::PluginLog::installCrashHandler();
            ok = ok && isOtherHandler(SIGBUS) && !isPreviousHandler(SIGSEGV);

            tq::CrashHandler::uninstall();
            for (const int signal : fatalSignals)
                ok = ok && (signal == SIGBUS ? isOtherHandler(signal) : isPreviousHandler(signal));
            ok = ok && !hasAltStack();

            _exit(ok ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
