#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

namespace tq
{

// One HTTP request and its reply on libcurl, following no redirect. JUCE
// 7.0.5's curl stream takes the first line after the status line for the
// status line and drops it, so whatever header a server sends first (often
// Date) never reaches its caller; here every header line of the final reply
// is read as curl hands it over. TLS certificates and host names are verified
// (libcurl's defaults, never turned off).
class CurlExchange
{
public:
    struct Request
    {
        juce::String method = "GET";
        juce::String url;
        juce::StringArray headerLines;
        std::string body; // UTF-8 bytes, sent when sendsBody
        bool sendsBody = false;
        // No connection within this time, or less than 100 bytes a second
        // over this time (in whole seconds, rounded up): the exchange ends.
        int timeoutMs = 10000;
        juce::int64 maxBodyBytes = 64 * 1024 * 1024;
    };

    struct Reply
    {
        int statusCode = 0;                    // 0 when no reply arrived
        juce::StringPairArray headers{ true }; // the final reply's, names ignoring case
        std::string body;                      // what arrived, even when the transfer broke off
        bool bodyTooLarge = false;             // the body passed maxBodyBytes and was dropped
        juce::String redirectUrl;              // the absolute target of a redirect reply
    };

    explicit CurlExchange(Request request);
    ~CurlExchange();

    // Blocks until the reply is read, the transfer fails or cancel is called
    // (then the status is 0 and the body empty). Once per exchange.
    Reply run();

    // Any thread: ends run at once.
    void cancel();

private:
    static size_t receiveHeader(char* data, size_t size, size_t count, void* self);
    static size_t receiveBody(char* data, size_t size, size_t count, void* self);

    const Request request;
    Reply reply;
    void* multi = nullptr;
    void* easy = nullptr;
    std::atomic<bool> cancelled{ false };

    JUCE_DECLARE_NON_COPYABLE(CurlExchange)
};

} // namespace tq
