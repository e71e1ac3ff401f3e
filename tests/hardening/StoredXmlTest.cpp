#include <gtest/gtest.h>

#include "core/base/StoredXml.h"
#include "core/processor/PluginProcessor.h"
#include "hardening/MutationCorpus.h"
#include "support/ProcessorSnapshot.h"

#include "support/TempDataRoot.h"
#include <functional>
#include <string>

// States and presets from outside go through limits JUCE's XML reader lacks:
// deep nesting is refused before it can exhaust the stack, invalid UTF-8 never
// reaches JUCE's strings, and a preset file cannot make the reader open files
// next to it.

namespace
{
juce::String nested(int depth, bool closed)
{
    return juce::String::repeatedString("<N>", depth) +
           (closed ? juce::String::repeatedString("</N>", depth) : "");
}

struct DepthCase
{
    const char* what;
    juce::String text;
    bool tooDeep;
};

// Depth is counted on the text as JUCE's reader will read it, without
// parsing; every '<' that the reader takes for something other than an
// element counts as a level as well.
TEST(StoredXml, NestingDepthIsJudgedWithoutParsing)
{
    const auto atLimit = "<R>" + nested(tq::maxStoredXmlDepth - 1, true) + "</R>";
    const auto overLimit = "<R>" + nested(tq::maxStoredXmlDepth, true) + "</R>";
    const DepthCase cases[]{
        { "a saved state",
          "<TarquellState a=\"1\"><PARAM id=\"X\" value=\"1\"/><PARAM id=\"Y\"/></TarquellState>", false },
        { "at the limit", atLimit, false },
        { "one level over", overLimit, true },
        { "over the limit but never closed", nested(tq::maxStoredXmlDepth + 1, false), true },
        { "siblings are not depth", "<R>" + juce::String::repeatedString("<A></A><B/>", 5000) + "</R>",
          false },
        { "self-closing tags with slashes and '>' in values",
          "<R>" + juce::String::repeatedString("<A v=\"a/>b\" w='c>'/>", 100) + "</R>", false },
        { "'<' in values", "<R>" + juce::String::repeatedString("<A w='<c>'/>", 100) + "</R>", true },
        { "tags inside a comment", "<?xml version=\"1.0\"?><R><!-- " + nested(100, false) + " --></R>",
          true },
        { "tags inside CDATA", "<R><![CDATA[" + nested(100, false) + "]]></R>", true },
        { "tags inside an instruction before the root", "<?x " + nested(100, false) + "?><R/>", true },
        { "a few tags inside a comment and a declaration",
          "<?xml version=\"1.0\"?><!DOCTYPE R><R><!-- <N><N> --></R>", false },
        { "unterminated everything", "<R a=\"<<<<", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(!tq::prepareStoredXml(c.text).has_value(), c.tooDeep) << c.what;
}

TEST(StoredXml, TheRootTagAloneIsReadWithoutTheContent)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* name; // nullptr: nothing is read
    };
    const Case cases[] = {
        { "after a declaration and a comment",
          "<?xml version=\"1.0\"?>\n<!-- a > b --><TarquellState name=\"Pad\" category=\"Keys\">"
          "<PARAM id=\"VOLUME\" value=\"0.5\"/></TarquellState>",
          "Pad" },
        { "a '>' inside a quoted value", "<TarquellState name='a > b'><N/></TarquellState>", "a > b" },
        { "a root that closes itself", "<TarquellState name=\"Solo\"/>", "Solo" },
        { "content that is cut off after the start tag", "<TarquellState name=\"Cut\"><PARAM id=", "Cut" },
        { "a start tag that is cut off", "<TarquellState name=\"Cut", nullptr },
        { "no element at all", "<?xml version=\"1.0\"?><!-- only -->", nullptr },
        { "Windows-1252 text", "<R name=\"Caf\xe9\"/>", "Caf\xc3\xa9" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto root = tq::parseStoredXmlRootTag(c.text.data(), c.text.size());
        if (c.name == nullptr)
        {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getStringAttribute("name"), juce::String::fromUTF8(c.name));
        EXPECT_EQ(root->getNumChildElements(), 0);
    }
}

// Found by the fuzz check: JUCE's reader loops for ever on a processing
// instruction followed by text inside an element, and recurses without limit
// through entities that a document type declaration defines. The overlong
// sequences check that what goes to the reader is copied byte for byte.
TEST(StoredXml, InstructionsAmongElementsAndDeclaredEntitiesCannotHangOrCrashTheReader)
{
    struct Case
    {
        const char* what;
        juce::String text;
        const char* value; // nullptr: nothing is read
        int children;
    };
    juce::String laughs = "<!DOCTYPE R [<!ENTITY l0 \"laugh\">";
    for (int i = 1; i <= 12; ++i)
        laughs << "<!ENTITY l" << i << " \""
               << juce::String::repeatedString("&l" + juce::String(i - 1) + ";", 10) << "\">";
    laughs << "]><R v=\"&l12;\"><P/></R>";
    // Each two bytes that JUCE reads as one character of one byte.
    std::string overlong = "<R v=\"\"><?x?>";
    for (int i = 0; i < 64; ++i)
        overlong += "\xc1\xbc";
    overlong += "<P/></R>";

    const Case cases[]{
        { "an instruction followed by text", "<R v=\"1\"><?x?>b<P/></R>", "1", 1 },
        { "an instruction followed by elements", "<R v=\"1\"><?x?> <P/><P/></R>", "1", 2 },
        { "an unterminated instruction", "<R v=\"1\"><P/><?x", nullptr, 0 },
        { "an instruction in a quoted value", "<R v=\"a<?x?>b\"><P/></R>", "a<?x?>b", 1 },
        { "a declaration, an instruction and a comment before the root",
          "<?xml version=\"1.0\"?><?style x?><!-- c --><R v=\"1\"><P/></R>", "1", 1 },
        { "an entity defined through itself", "<!DOCTYPE R [<!ENTITY e \"x&e;\">]><R v=\"&e;\"><P/>&e;</R>",
          "e", 1 },
        { "an entity holding an instruction and text",
          "<!DOCTYPE R [<!ENTITY e \"<P><?x?>b</P>\">]><!-- c --><R v=\"1\">&e;<P/></R>", "1", 1 },
        { "entities that multiply tenfold twelve times", laughs, "l12", 1 },
        { "overlong UTF-8 sequences, which JUCE takes as valid",
          juce::String::fromUTF8(overlong.data(), (int)overlong.size()), "", 1 },
        { "an unterminated declaration", "<!DOCTYPE R [<!ENTITY e \"x\"><R v=\"1\"/>", nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto root = tq::parseStoredXml(c.text);
        if (c.value == nullptr)
        {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getStringAttribute("v"), c.value);
        int children = 0;
        for (const auto* child : root->getChildWithTagNameIterator("P"))
        {
            juce::ignoreUnused(child);
            ++children;
        }
        EXPECT_EQ(children, c.children);
    }
}

class StoredXmlLoads : public ::testing::Test
{
protected:
    tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;

    void SetUp() override { processor.apvts.getParameter("VOLUME")->setValueNotifyingHost(0.3f); }

    // Runs a load that must be refused, quickly and without any change.
    void expectRefused(const char* what, const std::function<void()>& load)
    {
        SCOPED_TRACE(what);
        const tq::test::ProcessorSnapshot before(processor);
        const int generation = processor.stateGeneration.load();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        load();
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
        EXPECT_EQ(processor.stateGeneration.load(), generation);
        EXPECT_TRUE(tq::test::ProcessorSnapshot(processor) == before);
    }
};

// A million nested tags (3 MB) used to overflow the stack in JUCE's recursive
// reader and crash the host; two hundred thousand were enough on a
// secondary thread, and a few tens of thousands took seconds to load.
TEST_F(StoredXmlLoads, DeeplyNestedStatesAndPresetsAreRefusedInsteadOfCrashing)
{
    const auto deep = "<TarquellState schemaVersion=\"7\">" + nested(1000000, false) + "</TarquellState>";
    const auto blob = tq::test::MutationCorpus::wrapAsStateBlob(deep);
    expectRefused("host state", [&] { processor.setStateInformation(blob.getData(), (int)blob.getSize()); });
    expectRefused("preset text", [&] { processor.loadPresetFromXml(deep); });

    const auto file = TarquellProcessor::getUserPresetFolder().getChildFile("Deep.prst");
    ASSERT_TRUE(file.replaceWithText(deep));
    expectRefused("preset file", [&] { processor.loadUserPreset("Deep"); });
    processor.scanPresets();
    EXPECT_EQ(processor.presets.back().fileBase, "Deep"); // listed like any preset that does not parse
    EXPECT_EQ(processor.presets.back().category, "User");
}

// JUCE keeps the bytes of a state blob as they come; a UTF-8 sequence cut off
// at the end of an attribute then made its string functions read and write
// past the string's buffer (found by the hostile-input test).
TEST_F(StoredXmlLoads, InvalidUtf8InAStateIsReadAsWindows1252AndSavedAsValidUtf8)
{
    const char text[] = "<TarquellState schemaVersion=\"7\" _displayName=\"Bass\xe2\" "
                        "carHarmonics=\"0.5,0.25\xf0\"><PARAM id=\"VOLUME\" value=\"0.75\"/></TarquellState>";
    const auto state = tq::test::MutationCorpus::wrapAsStateBlob(text, sizeof(text) - 1);

    processor.setStateInformation(state.getData(), (int)state.getSize());
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.75f);
    EXPECT_EQ(processor.displayName, juce::String::fromUTF8("Bass\xc3\xa2"));
    EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[0].load(), 0.5f);
    EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[1].load(), 0.0f); // "0.25ð" is no number

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto* savedText = static_cast<const char*>(saved.getData()) + 8;
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(savedText, (int)saved.getSize() - 8));
}

// Found by the fuzz check: JUCE read a UTF-16 state two bytes at a time
// straight from the host's block, misaligned where the block starts at an odd
// address.
TEST_F(StoredXmlLoads, AUtf16StateIsReadFromABlockAtAnyAddress)
{
    const auto text = juce::String("<TarquellState schemaVersion=\"7\"><PARAM id=\"VOLUME\" value=\"0.75\"/>"
                                   "</TarquellState>");
    juce::MemoryBlock utf16("\xfe\xff", 2); // big-endian byte order mark
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = (juce::uint16)t.getAndAdvance();
        const char pair[]{ (char)(c >> 8), (char)(c & 0xff) };
        utf16.append(pair, 2);
    }
    const auto state = tq::test::MutationCorpus::wrapAsStateBlob(utf16.getData(), utf16.getSize());

    juce::MemoryBlock shifted(state.getSize() + 1);
    shifted.copyFrom(state.getData(), 1, state.getSize());
    processor.setStateInformation(juce::addBytesToPointer(shifted.getData(), 1), (int)state.getSize());
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.75f);
}

TEST_F(StoredXmlLoads, APresetFileCannotMakeTheReaderOpenFilesBesideIt)
{
    const auto folder = TarquellProcessor::getUserPresetFolder();
    ASSERT_TRUE(folder.getChildFile("knobs.dtd").replaceWithText("<!ENTITY loud \"0.875\">"));
    const auto preset = folder.getChildFile("Entity.prst");
    ASSERT_TRUE(
        preset.replaceWithText("<?xml version=\"1.0\"?><!DOCTYPE TarquellState SYSTEM \"knobs.dtd\">"
                               "<TarquellState schemaVersion=\"7\"><PARAM id=\"VOLUME\" value=\"&loud;\"/>"
                               "</TarquellState>"));

    // JUCE's own file reader resolves the entity from the file next to it.
    const auto direct = juce::parseXML(preset);
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct->getChildByName("PARAM")->getStringAttribute("value"), "0.875")
        << "JUCE no longer reads external entities: this test lost its point";

    processor.loadUserPreset("Entity");
    EXPECT_NE(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.875f);
}
} // namespace
