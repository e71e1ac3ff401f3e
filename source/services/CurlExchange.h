#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
        std::string body;                      // the whole body of a reply that arrived
        bool bodyTooLarge = false;             // the body passed maxBodyBytes and was dropped
        juce::String redirectUrl;              // the absolute target of a redirect reply
    };

    explicit CurlExchange(Request request);
    ~CurlExchange();

    // Blocks until the reply is read, the transfer fails or cancel is called.
    // A transfer that fails, even after the status line arrived (the
    // connection lost within the body, headers beyond libcurl's limit), is no
    // reply: status 0, no headers, an empty body. Only a body dropped for
    // passing maxBodyBytes keeps the status that came before it. Once per
    // exchange.
    Reply run();

    // Any thread: ends run at once.
    void cancel();

private:
    static size_t receiveHeader(char* data, size_t size, size_t count, void* self);
    static size_t receiveBody(char* data, size_t size, size_t count, void* self);
    bool transferSucceeded(int curlResult) const;

    const Request request;
    Reply reply;

    // The header lines as they arrive, each name once (a repeated one gathers
    // its values), found through a map by its lower-case name: a reply of
    // thousands of headers costs time in proportion to its size. They become
    // reply.headers when the transfer ends well.
    std::vector<std::pair<juce::String, std::string>> headerFields;
    std::unordered_map<std::string, size_t> headerIndex;
    void* multi = nullptr;
    void* easy = nullptr;
    std::atomic<bool> cancelled{ false };

    JUCE_DECLARE_NON_COPYABLE(CurlExchange)
};

} // namespace tq
