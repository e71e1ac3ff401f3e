/*
 * Checks the resources compiled into the plug-in against the files they were made from. A
 * hand-kept list of file names is the yardstick: the tables must match it entry by entry,
 * identifiers are derived from it afresh, and the bytes a lookup returns are compared with the
 * file on disk. Further tests feed the lookup near misses and pin the hash to worked values. The
 * resources folder must therefore still exist when the tests run.
 */
#include <gtest/gtest.h>

#include "core/presets/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
// Every resource the plug-in carries, in table order.
const char* const resourceFileNames[] = {
    "tarquell_logo_light.png",
    "tarquell_logo_dark.png",
    "tarquell_logo_neutral.png",
    "tarquell_logo_neutral_dark.png",
    "tarquell_advanced_light.png",
    "tarquell_advanced_dark.png",
    "Init.prst",
    "abduction.prst",
    "Aggrotuff.prst",
    "alien perc.prst",
    "Anvil.prst",
    "babylon.prst",
    "barf growl.prst",
    "beefy snare.prst",
    "bloop.prst",
    "Brainperc.prst",
    "bubble puncher.prst",
    "Bubbler Bump.prst",
    "Bulldog.prst",
    "datacenter.prst",
    "depreco square.prst",
    "digital dreamland.prst",
    "Droid.prst",
    "dystopia.prst",
    "flex latex.prst",
    "floating tinitus.prst",
    "formanty reese.prst",
    "harsh gurgle.prst",
    "How Minus.prst",
    "Inharmolead.prst",
    "Intermod.prst",
    "malaise.prst",
    "multiply.prst",
    "og dubstep wobble.prst",
    "og grime wob.prst",
    "Psyop.prst",
    "rave stabby.prst",
    "Rizzler.prst",
    "screamy snap.prst",
    "send help.prst",
    "sine alternator.prst",
    "slavic.prst",
    "soft glass.prst",
    "sophism.prst",
    "Stack Me.prst",
    "Stomper.prst",
    "telekom.prst",
    "Thinkpad.prst",
    "twangy.prst",
    "wasteland.prst",
    "yeay shot.prst",
    "Zoning Out.prst",
    "808 Distorted.prst",
    "Alarm Kick.prst",
    "Alarma.prst",
    "Alien Farm.prst",
    "Aquakick.prst",
    "Balise.prst",
    "Base Kick 2.prst",
    "Base Kick.prst",
    "Bass Nectar.prst",
    "Bassissm.prst",
    "Bit Snap.prst",
    "Bubble Pop.prst",
    "Cave Kick.prst",
    "Choir.prst",
    "Clap Move.prst",
    "Click Dust.prst",
    "Click Me.prst",
    "Coos.prst",
    "Crackle.prst",
    "Crispy Alien.prst",
    "Crispy.prst",
    "Crystal.prst",
    "Cute Voice.prst",
    "Debris.prst",
    "Deeper.prst",
    "Digi Bell.prst",
    "Digi Rim.prst",
    "Disaster.prst",
    "Donkish.prst",
    "Drama.prst",
    "Drifter.prst",
    "Dystopian Stab.prst",
    "Electric Cicada.prst",
    "Emopluck.prst",
    "Ethereal Pad.prst",
    "FM Kick.prst",
    "Floppy.prst",
    "Gargle.prst",
    "Glass Pluck.prst",
    "Glide Kick.prst",
    "Glitch Perc.prst",
    "Glitch Pop.prst",
    "Glitchorama.prst",
    "Grit.prst",
    "Grotesque.prst",
    "Hard Kick.prst",
    "Harder Kick.prst",
    "Harsh.prst",
    "Hazard.prst",
    "Hex Drum.prst",
    "Hyperkey 2.prst",
    "Hyperkey.prst",
    "Interference Blast.prst",
    "Kick Body.prst",
    "Kick Stubborn.prst",
    "Laser Pluck.prst",
    "Lento Reverse.prst",
    "Lethal Noise.prst",
    "Metal Slap.prst",
    "Micro Blip.prst",
    "Moisture.prst",
    "Morning Jogger.prst",
    "Mover Groover.prst",
    "Mythologics 64.prst",
    "Neo.prst",
    "No Access.prst",
    "Nonchalant.prst",
    "Nuclear Trick.prst",
    "Overdoser.prst",
    "Pew Pew.prst",
    "Psy Bass 2.prst",
    "Psy Bass 3.prst",
    "Psy Bass.prst",
    "Psy Sweep.prst",
    "Psycopter.prst",
    "Retrology.prst",
    "Reverse Rubber.prst",
    "Riser Complainer.prst",
    "Riser Engine.prst",
    "Riser Illness.prst",
    "Saturn.prst",
    "Score.prst",
    "Shimmer.prst",
    "Sight Fight.prst",
    "Sirens.prst",
    "Slammer.prst",
    "Slap Clap.prst",
    "Snare Laser.prst",
    "Snare Slap.prst",
    "Snob Squelch.prst",
    "Sonar.prst",
    "Space Mysteries.prst",
    "Squeezed.prst",
    "Static Burst.prst",
    "Surdana.prst",
    "Swipe 2.prst",
    "Swipe.prst",
    "Tear Drop.prst",
    "Throat Chant.prst",
    "Tin Can.prst",
    "Toy Piano.prst",
    "Toy Scratcher.prst",
    "Toy Snare.prst",
    "Volt Layer.prst",
    "Warm Cloud.prst",
    "Water Species.prst",
    "Wobble hARSH.prst",
    "Worm Cave.prst",
};

const juce::File resourcesFolder{ TARQUELL_RESOURCES_DIR };

// Works out the expected identifier character by character: ASCII letters and digits stay, and
// whatever else becomes one underscore apiece. Runs are not merged, and two file names such as "a
// b" and "a.b" would share an identifier.
juce::String identifierFor(const juce::String& fileName)
{
    juce::String id;
    // isLetterOrDigit also accepts letters beyond ASCII, hence the extra limit of 128.
    for (auto c : fileName)
        id += juce::CharacterFunctions::isLetterOrDigit(c) && c < 128 ? juce::String::charToString(c)
                                                                      : juce::String("_");
    // A C++ name cannot begin with a digit, so "808 Distorted.prst" gets one more underscore in
    // front.
    return juce::CharacterFunctions::isDigit(id[0]) ? "_" + id : id;
}

juce::File sourceFileOf(const juce::String& fileName)
{
    // Whatever does not end in ".png" is taken for a preset, so a third kind of resource would
    // need its own branch.
    return resourcesFolder.getChildFile(fileName.endsWith(".png") ? "images" : "presets")
        .getChildFile(fileName);
}

TEST(EmbeddedResources, TablesListEveryResourceInOrder)
{
    // The loop below indexes the list with the table's count, so a mismatch must end the test
    // here; going on could read past the end of the list.
    ASSERT_EQ(getNumEmbeddedResources(), (int)std::size(resourceFileNames));
    // Fixes the total at 6 images plus 154 presets, so that dropping an entry from the table and
    // the list together still fails.
    ASSERT_EQ(getNumEmbeddedResources(), 160);

    for (int i = 0; i < getNumEmbeddedResources(); ++i)
    {
        EXPECT_STREQ(getEmbeddedResourceFileName(i), resourceFileNames[i]);
        EXPECT_EQ(juce::String(getEmbeddedResourceIdentifier(i)), identifierFor(resourceFileNames[i]));
    }
    // Valid indices run from 0 to 159; one step outside at either end must give a null pointer.
    EXPECT_EQ(getEmbeddedResourceFileName(160), nullptr);
    EXPECT_EQ(getEmbeddedResourceIdentifier(-1), nullptr);

    // identifierFor is test code too, so a few results written out by hand guard against both
    // sides being wrong in the same way. Index 6 is the first entry after the images.
    EXPECT_STREQ(getEmbeddedResourceIdentifier(6), "Init_prst");
    EXPECT_EQ(identifierFor("Alarm Kick.prst"), "Alarm_Kick_prst");
    EXPECT_EQ(identifierFor("808 Distorted.prst"), "_808_Distorted_prst");
}

TEST(EmbeddedResources, EveryResourceIsFoundByItsIdentifierWithTheFilesBytes)
{
    for (const auto* fileName : resourceFileNames)
    {
        SCOPED_TRACE(fileName);
        const auto id = identifierFor(fileName);

        // Starts at a value no file size can have, so a lookup that returns data but leaves the
        // size untouched fails below.
        int size = -1;
        const char* data = lookupEmbeddedResource(id.toRawUTF8(), size);
        ASSERT_NE(data, nullptr);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE(sourceFileOf(fileName).loadFileAsData(onDisk));
        // Must hold before the memcmp, which reads the file's length from both blocks and would
        // run past a shorter resource.
        ASSERT_EQ((size_t)size, onDisk.getSize());
        EXPECT_EQ(std::memcmp(data, onDisk.getData(), onDisk.getSize()), 0);
    }
}

TEST(EmbeddedResources, AnythingButAnExactIdentifierFindsNothing)
{
    // Swapping "In" for "JO" keeps the hash (('J' - 'I') * 31 == 'n' - 'O'), so
    // only the comparison of the identifier itself can refuse it.
    ASSERT_EQ(embeddedResourceHash("JOit_prst"), embeddedResourceHash("Init_prst"));

    // Besides the empty string and the hash twin, these are near misses: wrong case, one character
    // short or long, a trailing space, a missing "_png", or the file name in place of the
    // identifier.
    const char* const wrong[] = { "",           "Init.prst",           "init_prst",
                                  "Init_prs",   "Init_prstx",          "JOit_prst",
                                  "Init_prst ", "tarquell_logo_light", "Alarm Kick.prst" };
    for (const auto* id : wrong)
    {
        SCOPED_TRACE(id);
        // Starting from something other than 0 shows that a miss really writes the size.
        int size = 123;
        EXPECT_EQ(lookupEmbeddedResource(id, size), nullptr);
        EXPECT_EQ(size, 0);
    }

    int size = 123;
    EXPECT_EQ(lookupEmbeddedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);

    EXPECT_NE(lookupEmbeddedResource("Init_prst", size), nullptr);
    EXPECT_EQ((juce::int64)size, sourceFileOf("Init.prst").getSize());
}

// Each byte b turns the hash h into h * 31 + b modulo 2^32, starting from 0, so "ab" gives 97 * 31
// + 98 = 3105. The byte 0xff counts as -1, which wraps to 0xffffffff, whether or not plain char is
// signed on the platform.
TEST(EmbeddedResources, HashIsTheWrappingTimes31SumOfSignedBytes)
{
    EXPECT_EQ(embeddedResourceHash(""), 0u);
    EXPECT_EQ(embeddedResourceHash("a"), 97u);
    EXPECT_EQ(embeddedResourceHash("ab"), 97u * 31u + 98u);
    EXPECT_EQ(embeddedResourceHash("\xff"), 0xffffffffu); // a byte above 127 counts as negative
    // The JUCE binary-data hash of this identifier, as its generated switch has it.
    EXPECT_EQ(embeddedResourceHash("Alarm_Kick_prst"), 0x301ff98eu);
}
} // namespace
