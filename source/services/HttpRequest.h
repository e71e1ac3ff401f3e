#pragma once

#include "services/ApiResponse.h"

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
    bool add(juce::WebInputStream* stream);
    void remove(juce::WebInputStream* stream);

    mutable std::mutex lock;
    bool cancelled = false;
    std::vector<juce::WebInputStream*> open;
};

// One HTTP exchange through JUCE's URL streams. Redirects are never followed:
// requests carry a bearer token or a credential, which must not travel to
// whatever a reply points at.
class HttpRequest
{
public:
    juce::String method = "GET"; // "GET", "POST", "PATCH", "DELETE"
    juce::String url;
    juce::String headers; // lines each ended by CR LF, except perhaps the last
    juce::String body;    // sent as the request body when not empty (or when forceBody)
    bool forceBody = false;
    int connectionTimeoutMs = 10000;
    // Replies longer than this are read no further: their body is dropped
    // and bodyTooLarge set.
    juce::int64 maxBodyBytes = 64 * 1024 * 1024;
    std::shared_ptr<RequestCanceller> canceller;

    struct Result
    {
        ApiResponse response;
        juce::StringPairArray responseHeaders; // names compared ignoring case
        bool bodyTooLarge = false;
    };

    // Blocks on the network; never on the message or audio thread.
    Result perform() const;
};

} // namespace tq
