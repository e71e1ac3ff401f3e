// The signed token request against the fake service: signature, time window,
// the clock learnt from Date headers wherever they stand and the one resend,
// bodies the service parses strictly; TLS that is not trusted is refused.

#include "services/CanonicalJson.h"
#include "services/FakePresetService.h"
#include "services/RequestSigning.h"
#include "services/SignedApiClient.h"
#include "support/LogTail.h"

#include <gtest/gtest.h>

using tq::test::FakePresetService;
using tq::test::jsonObject;

namespace
{
// Built anew from the same two values at each call, so a test can post one copy and compare what
// the service recorded with the canonical form of another.
juce::var tokenBody()
{
    return jsonObject(
        { { "accountKey", FakePresetService::credential() }, { "machineId", tq::getMachineId() } });
}
} // namespace

TEST(SignedApiClient, SignedRequestIsAcceptedAndCarriesExactlyTheSignedText)
{
    FakePresetService service;
    ASSERT_TRUE(service.isRunning());
    tq::SignedApiClient client(service.settings());

    const auto response = client.postJson("/auth/token", tokenBody());
    EXPECT_EQ(response.statusCode, 200) << response.body;
    EXPECT_TRUE(juce::JSON::parse(response.body)["token"].toString().isNotEmpty());

    const auto recorded = service.requestsTo("POST", "/auth/token");
    // Fatal, because recorded[0] is read below. A count of one also shows that the first attempt
    // was accepted without a resend.
    ASSERT_EQ(recorded.size(), 1);
    // Compared as text rather than as parsed JSON: key order and spacing count too, since the
    // signature covers the exact bytes of the body.
    EXPECT_EQ(recorded[0]["body"].toString(), tq::canonicalJson(tokenBody()));
    EXPECT_EQ(recorded[0]["headers"]["content-type"].toString(), "application/json");
    const auto signature = recorded[0]["headers"]["x-qv-signature"].toString();
    // The wildcard asks for no more than a dot somewhere in the header. That the signature is
    // right is shown by the 200 above.
    EXPECT_TRUE(signature.matchesWildcard("*.*", false));
    EXPECT_FALSE(signature.containsAnyOf("\r\n"));
}

TEST(SignedApiClient, DateIsFoundBehindThousandsOfHeaders)
{
    FakePresetService service;
    ASSERT_TRUE(service.isRunning());
    service.configure(jsonObject({ { "skewMs", 600000 }, { "datePosition", "last" } }));
    // One scripted answer: the first request is refused with the Date header behind 10000 others,
    // and the resend meets the service's ordinary checks. It gets its 200 only if the client took
    // the clock from that Date.
    service.script("POST /auth/token",
                   juce::Array<juce::var>{ jsonObject({ { "status", 403 }, { "headers", 10000 } }) });
    tq::SignedApiClient client(service.settings());

    EXPECT_EQ(client.postJson("/auth/token", tokenBody()).statusCode, 200);
    EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 2);
    // A Date header holds whole seconds and the answer takes time to travel, so the learnt offset
    // may differ from 600000 by up to two seconds.
    EXPECT_NEAR((double)client.clockOffsetMs.load(), 600000.0, 2000.0);
}

TEST(SignedApiClient, WrongSecretIsRefusedWithoutResend)
{
    FakePresetService service;
    ASSERT_TRUE(service.isRunning());
    auto settings = service.settings();
    // Only the secret is wrong here; the clocks agree. A 403 by itself must therefore not lead to
    // a second request, which the count of one confirms.
    settings.signingSecret = juce::String::repeatedString("x", 64);
    tq::SignedApiClient client(settings);

    EXPECT_EQ(client.postJson("/auth/token", tokenBody()).statusCode, 403);
    EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 1);
}

TEST(SignedApiClient, SkewedServerClockIsLearntWhereverItsDateStandsAndTheRequestResentOnce)
{
    FakePresetService service;
    ASSERT_TRUE(service.isRunning());
    // The server's clock runs ten minutes ahead; it accepts five minutes.
    for (const char* position : { "first", "middle", "last" })
    {
        SCOPED_TRACE(position);
        // The reset comes before the configuration and starts the record again, so the counts of 2
        // and 3 below hold for each position by itself.
        service.control("/_control/reset");
        service.configure(jsonObject({ { "skewMs", 600000 }, { "datePosition", position } }));
        tq::test::LogTail log;
        // A new client per round, because one that had already learnt the offset would be accepted
        // at once and never show the resend.
        tq::SignedApiClient client(service.settings());

        const auto response = client.postJson("/auth/token", tokenBody());
        EXPECT_EQ(response.statusCode, 200) << response.body;
        EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 2);
        EXPECT_NEAR((double)client.clockOffsetMs.load(), 600000.0, 2000.0);
        EXPECT_TRUE(log.hasLineEndingWith("retrying /auth/token"));

        // Learnt for good: the next request goes through at once.
        EXPECT_EQ(client.postJson("/auth/token", tokenBody()).statusCode, 200);
        // Two requests from the first call and one from the second. A fourth would mean that the
        // offset had been lost between calls.
        EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 3);
    }
}

TEST(SignedApiClient, ControlCharactersGoAsJsonEscapesTheServiceVerifies)
{
    FakePresetService service;
    ASSERT_TRUE(service.isRunning());
    // Every character below U+0020 and U+007F in the credential: the service
    // parses the body strictly and checks the signature over its bytes.
    juce::String credential = "key";
    // Starts at 1 because a NUL would end the string. With "key", the 31 control characters and
    // U+007F the credential has 35 characters.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        credential += juce::String::charToString(c);
    credential += juce::String::charToString(0x7f);
    // The service must expect this very credential, so a 200 also proves that the escapes decode
    // to the same characters and not just that the body parses.
    service.configure(jsonObject({ { "credential", credential } }));
    tq::SignedApiClient client(service.settings());

    const auto body = jsonObject({ { "accountKey", credential }, { "machineId", tq::getMachineId() } });
    const auto response = client.postJson("/auth/token", body);
    EXPECT_EQ(response.statusCode, 200) << response.body;
    EXPECT_EQ(service.requestsTo("POST", "/auth/token")[0]["body"].toString(), tq::canonicalJson(body));
}

TEST(SignedApiClient, SecondRefusalAfterTheResendIsReturned)
{
    FakePresetService service;
    ASSERT_TRUE(service.isRunning());
    service.configure(jsonObject({ { "skewMs", 600000 } }));
    // Both answers refuse; the second moves the clock again by ten minutes.
    service.script("POST /auth/token",
                   juce::Array<juce::var>{ jsonObject({ { "status", 403 } }),
                                           jsonObject({ { "status", 403 }, { "skewMs", 1200000 } }) });
    // The client corrects itself by ten minutes after the first 403, and the second answer then
    // shows a clock at twenty. A client that resent on every change of the clock would send a
    // third request; the count of two rules that out.
    tq::SignedApiClient client(service.settings());

    EXPECT_EQ(client.postJson("/auth/token", tokenBody()).statusCode, 403);
    EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 2);
}

TEST(SignedApiClient, UntrustedCertificateIsRefused)
{
    FakePresetService service(FakePresetService::Transport::httpsSelfSigned);
    ASSERT_TRUE(service.isRunning());
    tq::SignedApiClient client(service.settings());

    const auto response = client.postJson("/auth/token", tokenBody());
    // Status 0 stands for no HTTP answer at all. The body must be empty too, so nothing from the
    // untrusted server reaches the caller.
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_TRUE(response.body.isEmpty());
}
