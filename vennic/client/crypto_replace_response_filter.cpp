/*
 * Collects a response body, offers it to the delegate once, and hands out the result in pieces
 * that fit the caller's space. Filter picks the phase by its input: data is appended to m_body,
 * and no data leads to the question and then to writeOut. m_written and m_asked carry the progress
 * from call to call, so one object serves one response.
 */
#include "vennic/client/crypto_replace_response_filter.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace vennic {

CryptoReplaceResponseFilter::CryptoReplaceResponseFilter(ClientHandler::Delegate *delegate, RefPtr<Browser> browser,
                                                         RefPtr<Frame> frame, RefPtr<Request> request,
                                                         RefPtr<Response> response)
    : m_delegate(delegate),
      m_browser(std::move(browser)),
      m_frame(std::move(frame)),
      m_request(std::move(request)),
      m_response(std::move(response))
{
}

bool CryptoReplaceResponseFilter::Applies(bool cryptoEnabled, const RefPtr<Request> &request)
{
    if (!cryptoEnabled || !request)
        return false;
    // The comparison is case-sensitive, so "post" does not count as POST.
    const QString method = request->GetMethod();
    if (method != QLatin1String("POST") && method != QLatin1String("PUT") && method != QLatin1String("DELETE"))
        return false;
    const ResourceType type = request->GetResourceType();
    if (type != RT_MAIN_FRAME && type != RT_SUB_FRAME && type != RT_XHR)
        return false;
    HeaderMap headers;
    request->GetHeaderMap(headers);
    // The presence of the header decides, and an empty value is enough.
    return headers.find(QStringLiteral("usesecbody")) != headers.end();
}

bool CryptoReplaceResponseFilter::InitFilter()
{
    return true;
}

CryptoReplaceResponseFilter::FilterStatus CryptoReplaceResponseFilter::writeOut(void *data_out, size_t data_out_size,
                                                                                size_t &data_out_written)
{
    // m_written never passes the size of the body, so this cannot wrap. With 150 bytes and space
    // for 100, the first call writes 100 and asks to be called again, and the second writes 50 and
    // is done.
    const size_t left = m_body.size() - m_written;
    const size_t n = std::min(data_out_size, left);
    if (n > 0)
        std::memcpy(data_out, m_body.data() + m_written, n);
    m_written += n;
    data_out_written = n;
    if (m_written < m_body.size())
        return RESPONSE_FILTER_NEED_MORE_DATA;
    m_body.clear();
    m_written = 0;
    return RESPONSE_FILTER_DONE;
}

CryptoReplaceResponseFilter::FilterStatus CryptoReplaceResponseFilter::Filter(const void *data_in,
                                                                              size_t data_in_size,
                                                                              size_t &data_in_read, void *data_out,
                                                                              size_t data_out_size,
                                                                              size_t &data_out_written)
{
    // Pointer and size must both be set or both be empty, and the counters must come in as zero.
    // Without output space writeOut could never make progress.
    if ((data_in == nullptr) != (data_in_size == 0) || data_in_read != 0 || data_out_written != 0 ||
        data_out == nullptr || data_out_size == 0) {
        qWarning("CryptoReplaceResponseFilter: engine broke the filter contract");
        data_in_read = data_in_size;
        return RESPONSE_FILTER_NEED_MORE_DATA;
    }

    if (data_in) {
        // Still receiving: gather, write nothing yet.
        const auto *bytes = static_cast<const uint8_t *>(data_in);
        m_body.insert(m_body.end(), bytes, bytes + data_in_size);
        data_in_read = data_in_size;
        return RESPONSE_FILTER_NEED_MORE_DATA;
    }

    // No input: the response is complete. Ask the delegate once, with the whole body.
    if (!m_asked) {
        // Set before the call, because the later calls only fetch the rest of the output. The
        // delegate may resize m_body freely, as nothing has been written yet, and its return value
        // is not used.
        m_asked = true;
        if (m_delegate)
            m_delegate->OnResourceResponse(m_browser, m_frame, m_request, m_response, m_body);
    }
    return writeOut(data_out, data_out_size, data_out_written);
}

std::vector<uint8_t> CryptoReplaceResponseFilter::FilterWhole(const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> space(64 * 1024);
    size_t read = 0;
    size_t written = 0;
    // An empty body must skip this call, since a non-null pointer with size 0 breaks Filter's
    // contract.
    if (!body.empty())
        Filter(body.data(), body.size(), read, space.data(), space.size(), written);
    FilterStatus status = RESPONSE_FILTER_NEED_MORE_DATA;
    while (status != RESPONSE_FILTER_DONE) {
        // Filter rejects counters that are not zero, so both are cleared for each call.
        read = 0;
        written = 0;
        status = Filter(nullptr, 0, read, space.data(), space.size(), written);
        out.insert(out.end(), space.begin(), space.begin() + long(written));
    }
    return out;
}

}  // namespace vennic
