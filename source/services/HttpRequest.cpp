#include "services/HttpRequest.h"

#include <algorithm>

namespace tq
{

void RequestCanceller::cancelAll()
{
    std::lock_guard<std::mutex> guard(lock);
    cancelled = true;
    for (auto* stream : open)
        stream->cancel();
}

bool RequestCanceller::isCancelled() const
{
    std::lock_guard<std::mutex> guard(lock);
    return cancelled;
}

bool RequestCanceller::add(juce::WebInputStream* stream)
{
    std::lock_guard<std::mutex> guard(lock);
    if (cancelled)
        return false;
    open.push_back(stream);
    return true;
}

void RequestCanceller::remove(juce::WebInputStream* stream)
{
    std::lock_guard<std::mutex> guard(lock);
    open.erase(std::remove(open.begin(), open.end(), stream), open.end());
}

HttpRequest::Result HttpRequest::perform() const
{
    Result result;
    const bool sendsBody = forceBody || body.isNotEmpty();

    auto target = juce::URL(url);
    if (sendsBody)
        target = target.withPOSTData(body);

    juce::WebInputStream stream(target, sendsBody);
    stream.withExtraHeaders(headers)
        .withCustomRequestCommand(method)
        .withConnectionTimeout(connectionTimeoutMs)
        .withNumRedirectsToFollow(0);

    // Registered before connecting, so a cancel also ends a connect that
    // hangs.
    struct Registration
    {
        RequestCanceller* canceller;
        juce::WebInputStream* stream;
        ~Registration()
        {
            if (canceller != nullptr)
                canceller->remove(stream);
        }
    } registration{ nullptr, &stream };

    if (canceller != nullptr)
    {
        if (!canceller->add(&stream))
            return result;
        registration.canceller = canceller.get();
    }

    if (!stream.connect(nullptr))
    {
        result.response.statusCode = juce::jmax(0, stream.getStatusCode());
        return result;
    }

    result.response.statusCode = juce::jmax(0, stream.getStatusCode());
    result.responseHeaders = stream.getResponseHeaders();

    juce::MemoryOutputStream bytes;
    juce::HeapBlock<char> buffer(65536);
    for (;;)
    {
        const auto got = stream.read(buffer.get(), 65536);
        if (got <= 0)
            break;
        if (bytes.getDataSize() + (size_t)got > (size_t)maxBodyBytes)
        {
            result.bodyTooLarge = true;
            return result;
        }
        bytes.write(buffer.get(), (size_t)got);
    }

    result.response.body = bytes.toUTF8();
    return result;
}

} // namespace tq
