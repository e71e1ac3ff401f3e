#pragma once

#include "services/ApiResponse.h"
#include "services/CurlExchange.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tq
{

// Lets an owner end the requests its background tasks have on the wire: once
// cancelled, every open stream is cancelled and no new one connects. Shared
// between the owner and its tasks.
class RequestCanceller
{
public:
    void cancelAll();
    bool isCancelled() const;

private:
    friend class HttpRequest;
    bool add(CurlExchange* exchange);
    void remove(CurlExchange* exchange);

    mutable std::mutex lock;
    bool cancelled = false;
    std::vector<CurlExchange*> open;
};

// One HTTP request and its reply. Redirects are followed only when
// maxRedirects allows, and only to addresses that may serve the plug-in
// (https, or plain http to a literal loopback address): requests that carry a
// bearer token or a credential leave it at 0, so their secret never travels
// to whatever a reply points at.
class HttpRequest
{
public:
    juce::String method = "GET"; // "GET", "POST", "PATCH", "DELETE"
    juce::String url;
    juce::String headers; // lines each ended by CR LF, except perhaps the last
    juce::String body;    // sent as the request body when not empty (or when forceBody)
    bool forceBody = false;
    int connectionTimeoutMs = 10000;
    int maxRedirects = 0; // GET requests only
    // Replies longer than this are read no further: their body is dropped
    // and bodyTooLarge set.
    juce::int64 maxBodyBytes = 64 * 1024 * 1024;
    std::shared_ptr<RequestCanceller> canceller;

    struct Result
    {
        ApiResponse response;
        juce::StringPairArray responseHeaders{ true }; // every header line, names ignoring case
        bool bodyTooLarge = false;
    };

    // Blocks on the network; never on the message or audio thread.
    Result perform() const;

private:
    CurlExchange::Reply exchangeOnce(const CurlExchange::Request& request) const;
};

} // namespace tq
