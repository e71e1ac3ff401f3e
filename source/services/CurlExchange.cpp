#include "services/CurlExchange.h"

#include <curl/curl.h>

#include <map>

namespace tq
{
namespace
{
// curl_global_init, once per process before the first handle. libcurl 7.84
// and later make it safe against JUCE's own streams initialising it too.
bool curlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

bool isRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

CurlExchange::CurlExchange(Request r)
    : request(std::move(r))
{
    if (!curlReady())
        return;
    multi = curl_multi_init();
    easy = curl_easy_init();
}

CurlExchange::~CurlExchange()
{
    if (easy != nullptr)
        curl_easy_cleanup(easy);
    if (multi != nullptr)
        curl_multi_cleanup(multi);
}

void CurlExchange::cancel()
{
    cancelled.store(true);
    if (multi != nullptr)
        curl_multi_wakeup(multi);
}

size_t CurlExchange::receiveHeader(char* data, size_t size, size_t count, void* self)
{
    auto& exchange = *static_cast<CurlExchange*>(self);
    const auto bytes = size * count;
    const auto line = juce::String::fromUTF8(data, (int)bytes).trimEnd();

    // A status line starts a reply of its own (after an interim 100 Continue,
    // say): only the last reply's headers count.
    if (line.startsWith("HTTP/"))
    {
        exchange.headerFields.clear();
        exchange.headerIndex.clear();
    }
    else if (const int colon = line.indexOfChar(':'); colon > 0)
    {
        const auto name = line.substring(0, colon).trim();
        const auto value = line.substring(colon + 1).trim().toStdString();
        const auto [found, isNew] =
            exchange.headerIndex.try_emplace(name.toLowerCase().toStdString(), exchange.headerFields.size());
        if (isNew)
            exchange.headerFields.emplace_back(name, value);
        else if (auto& gathered = exchange.headerFields[found->second].second; gathered.empty())
            gathered = value;
        else
            gathered.append(",").append(value);
    }
    return bytes;
}

size_t CurlExchange::receiveBody(char* data, size_t size, size_t count, void* self)
{
    auto& exchange = *static_cast<CurlExchange*>(self);
    const auto bytes = size * count;
    if ((juce::int64)(exchange.reply.body.size() + bytes) > exchange.request.maxBodyBytes)
    {
        exchange.reply.bodyTooLarge = true;
        return 0; // ends the transfer
    }
    // The string grows geometrically: a body of many megabytes arrives in
    // thousands of pieces, and a buffer grown to each piece's size would
    // copy everything received so far at every piece.
    exchange.reply.body.append(data, bytes);
    return bytes;
}

bool CurlExchange::transferSucceeded(int curlResult) const
{
    // A body stopped by receiveBody for its size ends the transfer with a
    // write error; the reply before it stands.
    return curlResult == CURLE_OK || (curlResult == CURLE_WRITE_ERROR && reply.bodyTooLarge);
}

CurlExchange::Reply CurlExchange::run()
{
    if (multi == nullptr || easy == nullptr)
        return reply;

    const auto url = request.url.toStdString();
    const auto method = request.method.toStdString();
    const long timeoutSeconds = (juce::jmax(1, request.timeoutMs) + 999) / 1000;
    const auto userAgent = std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version;

    curl_slist* headerList = nullptr;
    for (const auto& line : request.headerLines)
        if (line.isNotEmpty())
            headerList = curl_slist_append(headerList, line.toRawUTF8());

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, (long)juce::jmax(1, request.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlExchange::receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlExchange::receiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (request.sendsBody)
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.body.size());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (method != (request.sendsBody ? "POST" : "GET"))
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());

    // The transfer's own result: a reply whose status line arrived can still
    // fail after it, and is then no reply at all.
    int result = -1;
    curl_multi_add_handle(multi, easy);
    for (int running = 1; running > 0 && !cancelled.load();)
    {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    while (const auto* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = (int)message->data.result;
    curl_multi_remove_handle(multi, easy);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headerList);

    if (cancelled.load() || !transferSucceeded(result))
        return {};

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    reply.statusCode = (int)status;
    if (reply.bodyTooLarge)
        reply.body.clear();

    std::map<juce::String, juce::String> fields;
    for (const auto& [name, value] : headerFields)
        fields.emplace(name, juce::String::fromUTF8(value.data(), (int)value.size()));
    reply.headers.addMap(fields);

    char* target = nullptr;
    if (isRedirectStatus(status) && curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK &&
        target != nullptr)
        reply.redirectUrl = juce::String::fromUTF8(target);
    return reply;
}

} // namespace tq
