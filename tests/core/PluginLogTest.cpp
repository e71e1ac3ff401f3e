/*
 * Checks the log file byte for byte: the session header, the shape of a line, concurrent writers,
 * rotation by size and the place of the file. The fixture gives each test a logs folder under its
 * own temporary data root. A test builds a PluginLog on a path there, which writes the session
 * header at once, and then reads the bytes back. withoutHeader checks and cuts out one header, so
 * the rest can be compared with what the test logged. Rotation happens when a log is opened, so
 * the rotation tests write the old files first and construct the logger afterwards.
 */
#include <gtest/gtest.h>

#include "core/base/PluginLog.h"
#include "support/TempDataRoot.h"

#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The carriage returns and line feeds are real characters here, while the doubled backslashes
// reach the regex as escapes. The zone is either Z or an offset such as +02:00, and a one-digit
// day of the build date is padded with a space, hence the class [ 123].
const std::string headerPattern =
    "\r\n===== Tarquell session start "
    "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d) "
    "\\(v1\\.0\\.1, build [A-Z][a-z]{2} [ 123]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\\) =====\r\n";
const std::string timePattern = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";

// Loads raw bytes instead of text, so that CR LF pairs reach the comparisons unchanged.
std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block.toString().toStdString();
}

class PluginLogTest : public ::testing::Test
{
protected:
    juce::File logFile() const { return folder.getChildFile("tarquell.log"); }
    juce::File older(int n) const { return folder.getChildFile("tarquell.log." + juce::String(n)); }

    // What the logger adds to the file when it opens it: an empty line and
    // the session header.
    std::string withoutHeader(const juce::File& file) const
    {
        // Only the first header is cut out, so a file with two sessions still shows the second. On
        // a missing or malformed header the result is a message with the whole text, which makes
        // the caller's comparison fail and explains why.
        const auto text = bytesOf(file);
        const auto begin = text.find("\r\n===== Tarquell session start ");
        const auto end = text.find(" =====\r\n", begin == std::string::npos ? 0 : begin);
        if (begin == std::string::npos || end == std::string::npos)
            return "no header in: " + text;
        // The closing " =====\r\n" is 8 characters long: a space, five equals signs, CR and LF.
        // Adding 8 therefore takes the header's own line end out as well.
        const auto length = end + 8 - begin;
        if (!std::regex_match(text.substr(begin, length), std::regex(headerPattern)))
            return "malformed header in: " + text;
        return text.substr(0, begin) + text.substr(begin + length);
    }

    static void writeBytes(const juce::File& file, const std::string& bytes)
    {
        file.replaceWithData(bytes.data(), bytes.size());
    }

    tq::test::ScopedTempDataRoot root;
    // Initialised from root, so it has to stay declared after it.
    juce::File folder = root.root().getChildFile("logs");

    void SetUp() override { folder.createDirectory(); }
};

TEST_F(PluginLogTest, NewFileHoldsAnEmptyLineAndTheSessionHeader)
{
    tq::PluginLog log(logFile());
    EXPECT_TRUE(std::regex_match(bytesOf(logFile()), std::regex(headerPattern))) << bytesOf(logFile());
}

TEST_F(PluginLogTest, EachSessionAppendsItsHeaderAfterAnEmptyLine)
{
    writeBytes(logFile(), "earlier line\r\n");
    {
        // The inner scope ends the first session before the second one opens the same file.
        tq::PluginLog first(logFile());
    }
    tq::PluginLog second(logFile());

    EXPECT_TRUE(
        std::regex_match(bytesOf(logFile()), std::regex("earlier line\r\n" + headerPattern + headerPattern)))
        << bytesOf(logFile());
}

TEST_F(PluginLogTest, LineCarriesTimeLevelTextAndCrLf)
{
    // Level names are padded to five characters so that the message starts in the same column.
    // Values outside the three levels, on either side of the range, still log the line but with
    // question marks as the level.
    const std::vector<std::pair<int, std::string>> cases = {
        { tq::PluginLog::Info, "INFO " },
        { tq::PluginLog::Warn, "WARN " },
        { tq::PluginLog::Error, "ERROR" },
        { 7, "???? " },
        { -1, "???? " },
        { 3, "???? " },
    };

    for (const auto& [level, text] : cases)
    {
        // A fresh file for each level, so that it holds exactly one header and one line.
        logFile().deleteFile();
        tq::PluginLog log(logFile());
        log.log(level, "Preset saved: Glass Bells");

        const auto pattern = timePattern + " \\[" + std::regex_replace(text, std::regex("\\?"), "\\?") +
                             "\\] Preset saved: Glass Bells\r\n";
        EXPECT_TRUE(std::regex_match(withoutHeader(logFile()), std::regex(pattern)))
            << "level " << level << ": " << withoutHeader(logFile());
    }
}

TEST_F(PluginLogTest, LineFeedsInsideAMessageBecomeCrLfLinesWithoutTimeStamp)
{
    tq::PluginLog log(logFile());
    // Mixes a bare LF with a CR LF: both must come out as one CR LF, without a second CR after
    // "second". Only the first line gets the time and level.
    log.log(tq::PluginLog::Warn, "first\nsecond\r\nthird");

    EXPECT_TRUE(std::regex_match(withoutHeader(logFile()),
                                 std::regex(timePattern + " \\[WARN \\] first\r\nsecond\r\nthird\r\n")))
        << withoutHeader(logFile());
}

TEST_F(PluginLogTest, LinesFromSeveralThreadsStayWhole)
{
    tq::PluginLog log(logFile());
    constexpr int numThreads = 4, linesPerThread = 200;

    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back(
            [&log, t]
            {
                for (int i = 0; i < linesPerThread; ++i)
                    log.log(tq::PluginLog::Info, "thread " + juce::String(t) + " line " + juce::String(i));
            });
    for (auto& thread : threads)
        thread.join();

    // Read only after every thread has been joined, when all 800 lines have been logged.
    const auto text = withoutHeader(logFile());
    const std::regex line(timePattern + " \\[INFO \\] thread \\d line \\d+\r\n");
    int count = 0;
    // Cuts the text after each LF, so a piece includes its line end. Two lines mixed together
    // would fail the pattern, and a lost line would show in the count.
    for (size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1, ++count)
        EXPECT_TRUE(std::regex_match(text.substr(begin, end + 1 - begin), line))
            << text.substr(begin, end + 1 - begin);

    EXPECT_EQ(count, numThreads * linesPerThread);
    // The loop does not look at text after the last LF, so this catches a cut-off last line.
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(PluginLogTest, FailedAppendsAreIgnored)
{
    // The folder "missing" is never created, so both the header and the line have nowhere to go.
    // Neither call may throw, and neither may create the folder or the file.
    const auto unreachable = folder.getChildFile("missing").getChildFile("tarquell.log");
    tq::PluginLog log(unreachable);
    log.log(tq::PluginLog::Error, "lost");
    EXPECT_FALSE(unreachable.exists());
}

TEST_F(PluginLogTest, RotatesFromExactlyOneMebibyte)
{
    // One byte below the limit the file stays and gets the new header appended; at the limit it
    // moves to tarquell.log.1 and a new file starts.
    for (const auto size : { tq::PluginLog::rotationSize - 1, tq::PluginLog::rotationSize })
    {
        older(1).deleteFile();
        const std::string old(static_cast<size_t>(size), 'x');
        writeBytes(logFile(), old);

        tq::PluginLog log(logFile());

        if (size >= tq::PluginLog::rotationSize)
        {
            // A plain boolean check, since EXPECT_EQ would print about a megabyte of text on a
            // mismatch.
            EXPECT_TRUE(bytesOf(older(1)) == old);
            EXPECT_TRUE(std::regex_match(bytesOf(logFile()), std::regex(headerPattern)));
        }
        else
        {
            EXPECT_FALSE(older(1).exists());
            EXPECT_TRUE(withoutHeader(logFile()) == old);
        }
    }
}

TEST_F(PluginLogTest, RotationShiftsOlderLogsUpAndDropsTheOldest)
{
    struct Case
    {
        const char* name;
        std::vector<int> present;                          // older logs before rotation
        std::vector<std::pair<int, std::string>> expected; // older logs after rotation
    };
    // Each older log moves up by one on its own, whether or not its neighbours exist: with 1 and 3
    // present, they become 2 and 4, and 3 stays empty. With all four present, the text of number 4
    // is lost.
    const std::vector<Case> cases = {
        { "none older", {}, { { 1, "current" } } },
        { "all four",
          { 1, 2, 3, 4 },
          { { 1, "current" }, { 2, "older 1" }, { 3, "older 2" }, { 4, "older 3" } } },
        { "with gaps", { 1, 3 }, { { 1, "current" }, { 2, "older 1" }, { 4, "older 3" } } },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        for (const int n : c.present)
            writeBytes(older(n), "older " + std::to_string(n));
        auto current = std::string("current");
        // Spaces bring the file up to the rotation size. trimEnd removes them below, so the
        // expected text can stay the short "current".
        current.resize(static_cast<size_t>(tq::PluginLog::rotationSize), ' ');
        writeBytes(logFile(), current);

        tq::PluginLog log(logFile());

        // Goes one past the highest number kept, to show that no tarquell.log.5 appears.
        for (int n = 1; n <= 5; ++n)
        {
            std::string expected = "(absent)";
            for (const auto& [index, text] : c.expected)
                if (index == n)
                    expected = text;
            const auto actual = older(n).existsAsFile()
                                    ? juce::String(bytesOf(older(n))).trimEnd().toStdString()
                                    : std::string("(absent)");
            EXPECT_EQ(actual, expected) << c.name << ", tarquell.log." << n;
        }
        EXPECT_TRUE(std::regex_match(bytesOf(logFile()), std::regex(headerPattern))) << c.name;
    }
}

TEST_F(PluginLogTest, LogFileLivesInTheProductsLogsFolder)
{
    // A second data root inside the fixture's one: the path has to follow the root in force at the
    // time of the call.
    tq::test::ScopedTempDataRoot fresh;
    const auto expectedFolder = fresh.root().getChildFile("Tarquell").getChildFile("logs");

    EXPECT_EQ(tq::PluginLog::getLogFile(), expectedFolder.getChildFile("tarquell.log"));
    // Nothing in the test creates this folder, so getLogFile has to do it.
    EXPECT_TRUE(expectedFolder.isDirectory());

    tq::PluginLog log(tq::PluginLog::getLogFile());
    EXPECT_EQ(log.numberedSibling(3), expectedFolder.getChildFile("tarquell.log.3"));
}

} // namespace
