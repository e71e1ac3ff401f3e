/*
 * Runs a request as a chain of exchanges, one for each redirect hop, and lets another thread
 * cancel the one in progress. The canceller keeps its flag and its list under one mutex, so an
 * exchange is either listed in time to be cancelled or refused by add(). The list holds plain
 * pointers, so each hop must take its exchange off before that exchange is destroyed.
 */
#include "services/HttpRequest.h"

#include "services/OnlineSettings.h"

#include <algorithm>

namespace tq
{

// The lock is held through the loop, so remove() has to wait and no listed exchange can be
// destroyed while it is being cancelled. The flag is not cleared again: a cancelled canceller
// stays cancelled.
void RequestCanceller::cancelAll()
{
    std::lock_guard<std::mutex> guard(lock);
    cancelled = true;
    for (auto* exchange : open)
        exchange->cancel();
}

bool RequestCanceller::isCancelled() const
{
    std::lock_guard<std::mutex> guard(lock);
    return cancelled;
}

bool RequestCanceller::add(CurlExchange* exchange)
{
    std::lock_guard<std::mutex> guard(lock);
    if (cancelled)
        return false;
    open.push_back(exchange);
    return true;
}

void RequestCanceller::remove(CurlExchange* exchange)
{
    std::lock_guard<std::mutex> guard(lock);
    open.erase(std::remove(open.begin(), open.end(), exchange), open.end());
}

HttpRequest::Result HttpRequest::perform() const
{
    CurlExchange::Request exchange;
    exchange.method = method;
    exchange.url = url;
    exchange.headerLines = juce::StringArray::fromLines(headers);
    exchange.sendsBody = forceBody || body.isNotEmpty();
    if (exchange.sendsBody)
        exchange.body = body.toStdString();
    exchange.timeoutMs = connectionTimeoutMs;
    exchange.maxBodyBytes = maxBodyBytes;

    for (int redirects = 0;; ++redirects)
    {
        auto reply = exchangeOnce(exchange);
        // A redirect that is not followed is no error: its own status, headers and body become the
        // result. With maxRedirects at 2, a third redirect reply is returned as it came.
        const bool follows = reply.redirectUrl.isNotEmpty() && method == "GET" && redirects < maxRedirects &&
                             OnlineSettings::isAllowedServiceUrl(reply.redirectUrl);
        if (!follows)
        {
            Result result;
            result.response.statusCode = reply.statusCode;
            result.response.body = juce::String::fromUTF8(reply.body.data(), (int)reply.body.size());
            result.responseHeaders = reply.headers;
            result.bodyTooLarge = reply.bodyTooLarge;
            return result;
        }
        exchange.url = reply.redirectUrl;
    }
}

CurlExchange::Reply HttpRequest::exchangeOnce(const CurlExchange::Request& request) const
{
    CurlExchange exchange(request);

    // Registered before connecting, so a cancel also ends a connect that
    // hangs.
    struct Registration
    {
        RequestCanceller* canceller;
        CurlExchange* exchange;
        // Declared after the exchange, the registration is destroyed before it, so the pointer
        // leaves the list while it is still valid, also when run() throws.
        ~Registration()
        {
            if (canceller != nullptr)
                canceller->remove(exchange);
        }
    } registration{ nullptr, &exchange };

    if (canceller != nullptr)
    {
        if (!canceller->add(&exchange))
            return {};
        registration.canceller = canceller.get();
    }
    return exchange.run();
}

} // namespace tq
