// The plain computations of the online services against fixed vectors.

#include "services/CanonicalJson.h"
#include "services/CloudSession.h"
#include "services/HttpDate.h"
#include "services/OnlineSettings.h"
#include "services/RequestSigning.h"
#include "services/SessionToken.h"
#include "services/SignedApiClient.h"

#include <gtest/gtest.h>

namespace
{
// Decodes the literal as UTF-8, since JUCE expects plain ASCII when a String is built from a char
// pointer. Malformed JSON gives a void var.
juce::var parse(const char* json)
{
    return juce::JSON::parse(juce::String::fromUTF8(json));
}
} // namespace

TEST(CanonicalJson, SortsNamesByCodePointAndWritesNoWhiteSpace)
{
    // Capital B (0x42) comes before a (0x61), where an alphabetical sort ignoring case would put a
    // first. The nested object is sorted as well: y before z.
    EXPECT_EQ(tq::canonicalJson(parse(R"({"b": 1, "a": [true, false], "B": {"z": "x", "y": 2.5}})")),
              R"({"B":{"y":2.5,"z":"x"},"a":[true,false],"b":1})");
}

TEST(CanonicalJson, EscapesBackslashQuoteAndControlCharactersOnlyInStrings)
{
    const juce::var text(juce::String::fromUTF8("q\"b\\t\tn\nr\r caf\xc3\xa9 </> \x07\x1f\x7f"));
    EXPECT_EQ(tq::canonicalJson(text),
              juce::String::fromUTF8("\"q\\\"b\\\\t\\tn\\nr\\r caf\xc3\xa9 </> \\u0007\\u001f\\u007f\""));
}

TEST(RequestJson, IsJuceTextWithTheBellAsAJsonEscape)
{
    // JUCE writes U+0007 as "\a"; an escaped backslash before the letter a
    // stays as it is.
    auto* object = new juce::DynamicObject();
    // The name holds x, a backslash, the letter a and then U+0007. JUCE writes that as x\\a\a,
    // where only the last \a is the bell, so a plain replacement of \a would damage the escaped
    // backslash before it.
    object->setProperty("name", juce::String(R"(x\a)") + juce::String::charToString(7));
    object->setProperty("n", 1.5);
    const juce::var body(object);
    // Pins JUCE's own output first. If that ever changes, the test stops here instead of blaming
    // requestJson.
    ASSERT_EQ(juce::JSON::toString(body, true), R"({"name": "x\\a\a", "n": 1.5})");
    EXPECT_EQ(tq::requestJson(body), R"({"name": "x\\a\u0007", "n": 1.5})");
    EXPECT_EQ(tq::requestJson(parse(R"({"x": "\u0001\b\u007f\u00e9"})")), R"({"x": "\u0001\b\u007f\u00e9"})");
}

TEST(CanonicalJson, VoidLeavesAnEmptySlotAndEmptyContainersStayEmpty)
{
    juce::Array<juce::var> items{ juce::var(1), juce::var(), juce::var(2) };
    // The void item writes no text but keeps its comma, so the items after it hold their
    // positions. The result is not valid JSON.
    EXPECT_EQ(tq::canonicalJson(items), "[1,,2]");
    EXPECT_EQ(tq::canonicalJson(juce::var()), "");
    EXPECT_EQ(tq::canonicalJson(juce::var(new juce::DynamicObject())), "{}");
    EXPECT_EQ(tq::canonicalJson(juce::Array<juce::var>()), "[]");
}

TEST(ServiceJson, RefusesNestingThatWouldExhaustTheParser)
{
    // A recursive parser goes one call deeper for each bracket, so five million of them would
    // overflow the stack. Such text has to be turned down before it is parsed, and the caller sees
    // void, just as for text that is cut short.
    EXPECT_TRUE(tq::parseJsonFromService(juce::String::repeatedString("[", 5'000'000)).isVoid());
    EXPECT_TRUE(tq::parseJsonFromService("{\"a\": [1, 2").isVoid());
    EXPECT_TRUE(tq::parseJsonFromService(R"({"a": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})").isObject());
    // JUCE's parser reads strings in single quotes too.
    EXPECT_TRUE(tq::parseJsonFromService("['\"', " + juce::String::repeatedString("[", 5'000'000)).isVoid());
    // Brackets inside a string are not nesting, whichever quote encloses it. In the case above, a
    // double quote sits inside single quotes; a check that took it for the start of a string would
    // miss the brackets after it.
    EXPECT_TRUE(tq::parseJsonFromService(R"(['[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[', "'"])").isArray());
}

TEST(RequestSigning, HmacAndHashMatchPublishedVectors)
{
    EXPECT_EQ(tq::hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A key longer than the block is hashed first.
    EXPECT_EQ(tq::hmacSha256Hex(juce::String::repeatedString("k", 100), "1700000000000:{\"a\":1}"),
              "ba443ff510a6c4d2b7a60f0364428e98a167a0b2867a2cc0844830d2eb8f2357");
    // Key and message are both hashed as their UTF-8 bytes, so text beyond ASCII signs the same on
    // either side.
    EXPECT_EQ(
        tq::hmacSha256Hex(juce::String::fromUTF8("\xc3\xa9-key"), juce::String::fromUTF8("caf\xc3\xa9")),
        "c23bf4d8e6f0ad51e620e91d4388ca05caeded5d1d785b8a18120dedf2f67fab");
    EXPECT_EQ(tq::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The id differs between machines, so only its form is checked: 64 lower-case hex digits, the
    // length of a SHA-256 hash.
    const auto id = tq::getMachineId();
    EXPECT_EQ(id.length(), 64);
    EXPECT_TRUE(id.containsOnly("0123456789abcdef"));
}

TEST(RequestSigning, SignatureHeaderIsStampPointHexSignature)
{
    tq::OnlineSettings settings;
    settings.signingSecret = juce::String::repeatedString("k", 100);
    tq::SignedApiClient client(settings);
    // The signature equals the long-key vector above, whose message is 1700000000000:{"a":1}. So
    // the stamp and body are joined by a colon for signing, while the header joins stamp and
    // signature with a point.
    EXPECT_EQ(client.makeSignatureHeaderValue("{\"a\":1}", 1700000000000),
              "1700000000000.ba443ff510a6c4d2b7a60f0364428e98a167a0b2867a2cc0844830d2eb8f2357");
}

TEST(HttpDate, ParsesRfc1123AndRefusesOtherForms)
{
    // Results are milliseconds since 1970, and 0 means the text was refused, which is also the
    // answer for a date before 1970. The second row shows that the weekday and zone may be absent
    // and that the month's case is ignored; missing seconds are not accepted.
    const struct
    {
        const char* text;
        juce::int64 expected;
    } cases[] = {
        { "Sun, 06 Nov 1994 08:49:37 GMT", 784111777000 },
        { "06 NOV 1994 08:49:37", 784111777000 },
        { "Sun Nov  6 08:49:37 1994", 0 }, // asctime form
        { "Wed, 01 Jan 1969 00:00:00 GMT", 0 },
        { "Sun, 32 Nov 1994 08:49:37 GMT", 0 },
        { "Sun, 06 Nox 1994 08:49:37 GMT", 0 },
        { "Sun, 06 Nov 1994 08:49 GMT", 0 },
        { "Thu, 29 Feb 2024 23:59:59 GMT", 1709251199000 },
        { "", 0 },
        { "garbage", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tq::parseHttpDate(c.text), c.expected) << c.text;
}

TEST(OnlineSettings, ServiceUrlsMustBeHttpsExceptLiteralLoopback)
{
    EXPECT_TRUE(tq::OnlineSettings::isAllowedServiceUrl("https://api.example.com"));
    EXPECT_TRUE(tq::OnlineSettings::isAllowedServiceUrl("http://127.0.0.1:8123"));
    EXPECT_TRUE(tq::OnlineSettings::isAllowedServiceUrl("http://[::1]:8123"));
    // A name such as localhost depends on the resolver, so plain http is limited to literal
    // loopback addresses. The host must match as a whole: 127.0.0.1.evil.com only begins like one.
    for (const auto* bad : { "http://api.example.com", "http://localhost:80", "http://127.0.0.1.evil.com",
                             "https://user@api.example.com", "ftp://x", "https://", "https://a b", "" })
        EXPECT_FALSE(tq::OnlineSettings::isAllowedServiceUrl(bad)) << bad;

    EXPECT_FALSE(tq::OnlineSettings().hasPresetService());
}

TEST(SessionToken, ExpiryComesFromThePayloadAndOutOfRangeIsInvalid)
{
    // {"exp": 1000}
    const juce::String token = "h.eyJleHAiOiAxMDAwfQ.s";
    // The payload counts in seconds and the result in milliseconds, so 1000 becomes 1000000.
    EXPECT_EQ(tq::SessionToken::expiryOf(token), 1000000);
    // A token needs at least 60 seconds left: at 940000 exactly 60000 ms remain and it is usable,
    // one millisecond later it is not.
    EXPECT_TRUE(tq::SessionToken::isUsable(token, 1000000, 940000));
    EXPECT_FALSE(tq::SessionToken::isUsable(token, 1000000, 940001));

    // An expiry of 0 means that none could be read. Such a token still counts as usable, as the
    // check with the current time shows.
    EXPECT_EQ(tq::SessionToken::expiryOf("no-second-part"), 0);
    EXPECT_EQ(tq::SessionToken::expiryOf("h.%%%%.s"), 0);
    EXPECT_EQ(tq::SessionToken::expiryOf("h.eyJzdWIiOiAieCJ9.s"), 0); // no exp
    EXPECT_TRUE(tq::SessionToken::isUsable("h.eyJzdWIiOiAieCJ9.s", 0, juce::Time::currentTimeMillis()));

    // {"exp": 1e300}
    EXPECT_EQ(tq::SessionToken::expiryOf("h.eyJleHAiOiAxZSszMDB9.s"), tq::SessionToken::invalidExpiry);
    // An expiry too large for the millisecond range gets its own marker. Were it reported as 0,
    // the token would pass as one without an expiry; with the marker it is refused even at time 0.
    EXPECT_FALSE(tq::SessionToken::isUsable("h.eyJleHAiOiAxZSszMDB9.s", tq::SessionToken::invalidExpiry, 0));

    // Nothing that could add a header line is ever sent.
    EXPECT_FALSE(tq::SessionToken::isSendable("abc\r\nX-Evil: 1"));
    // A lone space is enough for refusal, not just a line break.
    EXPECT_FALSE(tq::SessionToken::isSendable("abc def"));
}

TEST(RetryRule, WaitsDoubleFromHalfASecondWithTenPercentJitter)
{
    const int bases[] = { 500, 1000, 2000, 4000 };
    const int lows[] = { 450, 900, 1800, 3600 }, highs[] = { 550, 1100, 2200, 4400 };
    for (int i = 0; i < 4; ++i)
    {
        // The second argument is the random part, from 0 to a fifth of the base, added to 90
        // percent of the base. For 500 that gives 450 + 0 = 450 up to 450 + 100 = 550.
        EXPECT_EQ(tq::CloudSession::retryWaitMs(bases[i], 0), lows[i]);
        EXPECT_EQ(tq::CloudSession::retryWaitMs(bases[i], bases[i] / 5), highs[i]);
    }
    // Status 0, which no HTTP answer carries, counts as worth a retry, as do 408, 429 and the 5xx
    // range. The values 599 and 600 mark the upper edge of that range.
    for (int status : { 0, 408, 429, 500, 503, 599 })
        EXPECT_TRUE(tq::CloudSession::isTransientStatus(status)) << status;
    for (int status : { 200, 201, 400, 401, 403, 404, 409, 600 })
        EXPECT_FALSE(tq::CloudSession::isTransientStatus(status)) << status;
}
