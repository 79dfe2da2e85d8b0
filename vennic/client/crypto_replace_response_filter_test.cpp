/*
 * Drives the filter the way an engine would and compares what comes out with what the delegate was
 * shown or put in its place. Most tests go through feed, which hands in the chunks and then calls
 * without input until the filter is done. The delegate's onBody hook stands for the code that
 * replaces a body, and its events count how often it was asked. The last test checks only the rule
 * for which requests get a filter.
 */
#include "vennic/client/crypto_replace_response_filter.h"
#include "vennic/client/recording_delegate.h"

#include <gtest/gtest.h>

using vennic::CryptoReplaceResponseFilter;
using vennic::HeaderMap;
using vennic::Request;
using vennic::testing::RecordingDelegate;

namespace {

using Status = CryptoReplaceResponseFilter::FilterStatus;

struct FilterRun {
    std::vector<uint8_t> out;
    int asks = 0;
    // Starts as unfinished, so that feed still makes its calls without input when there are no
    // chunks.
    Status last = CryptoReplaceResponseFilter::RESPONSE_FILTER_NEED_MORE_DATA;
};

// Feeds chunks as the engine does, then calls without input until the filter is done.
FilterRun feed(CryptoReplaceResponseFilter &filter, const std::vector<std::vector<uint8_t>> &chunks, size_t outSize)
{
    FilterRun run;
    std::vector<uint8_t> out(outSize);
    for (const auto &chunk : chunks) {
        size_t read = 0, written = 0;
        // An empty chunk is passed as a null pointer, as the filter's contract demands, and so
        // counts as the end of the input.
        run.last = filter.Filter(chunk.empty() ? nullptr : chunk.data(), chunk.size(), read, out.data(), outSize,
                                 written);
        EXPECT_EQ(read, chunk.size());
        run.out.insert(run.out.end(), out.begin(), out.begin() + long(written));
    }
    // The guard stops a filter that never finishes. The caller can then see from last that it was
    // not done.
    for (int guard = 0; guard < 10000 && run.last != CryptoReplaceResponseFilter::RESPONSE_FILTER_DONE; ++guard) {
        size_t read = 0, written = 0;
        run.last = filter.Filter(nullptr, 0, read, out.data(), outSize, written);
        run.out.insert(run.out.end(), out.begin(), out.begin() + long(written));
    }
    return run;
}

// Makes a counting pattern, so lost, doubled or swapped pieces show up in a comparison. Values
// wrap at 256: bytes(3, 254) gives 254, 255, 0.
std::vector<uint8_t> bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i);
    return v;
}

TEST(CryptoReplaceResponseFilter, ReplacedBodyIsWrittenWhole)
{
    // The body is replaced with either answer, because the filter writes what the delegate left
    // and ignores the return value. The replacement is longer than the input, so the output size
    // cannot come from what was received.
    for (bool answer : {true, false}) {
        RecordingDelegate delegate;
        delegate.onBody = [&](std::vector<uint8_t> &body) {
            EXPECT_EQ(body, bytes(10, 1));
            body = bytes(200, 7);
            return answer;
        };
        CryptoReplaceResponseFilter filter(&delegate, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(filter.InitFilter());
        FilterRun run = feed(filter, {bytes(10, 1)}, 65536);
        EXPECT_EQ(run.out, bytes(200, 7));
        EXPECT_EQ(run.last, CryptoReplaceResponseFilter::RESPONSE_FILTER_DONE);
        EXPECT_EQ(delegate.events.count("resourceResponse"), 1);
    }
}

// Covers a delegate without a hook, a response without any input and a filter without a delegate.
// All three must still finish, and the body comes out as it went in.
TEST(CryptoReplaceResponseFilter, UnchangedBodiesPassThrough)
{
    RecordingDelegate delegate;
    CryptoReplaceResponseFilter a(&delegate, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(feed(a, {bytes(10, 3)}, 65536).out, bytes(10, 3));
    CryptoReplaceResponseFilter empty(&delegate, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(feed(empty, {}, 65536).out.empty());
    CryptoReplaceResponseFilter none(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(feed(none, {bytes(5, 9)}, 65536).out, bytes(5, 9));
}

// Calls Filter by hand and not through feed, because the number of calls matters here. The 10
// bytes of input say nothing about the 1000 to be written.
TEST(CryptoReplaceResponseFilter, LongReplacementIsWrittenOverSeveralCalls)
{
    RecordingDelegate delegate;
    delegate.onBody = [](std::vector<uint8_t> &body) {
        body = bytes(1000, 0);
        return true;
    };
    CryptoReplaceResponseFilter filter(&delegate, nullptr, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(64);
    size_t read = 0, written = 0;
    auto chunk = bytes(10, 0);
    filter.Filter(chunk.data(), chunk.size(), read, out.data(), out.size(), written);
    std::vector<uint8_t> all;
    int calls = 0;
    Status status;
    // The limit of 100 calls ends the loop if the filter is never done, and the count below then
    // fails.
    do {
        read = written = 0;
        status = filter.Filter(nullptr, 0, read, out.data(), out.size(), written);
        EXPECT_LE(written, out.size());
        all.insert(all.end(), out.begin(), out.begin() + long(written));
        ++calls;
    } while (status != CryptoReplaceResponseFilter::RESPONSE_FILTER_DONE && calls < 100);
    EXPECT_EQ(all, bytes(1000, 0));
    EXPECT_EQ(calls, 16);  // 15 full outputs of 64 and one of 40
}

// The body ends when the engine says so, not at the first chunk shorter than the output
// space: the delegate sees the whole body once.
TEST(CryptoReplaceResponseFilter, ShortChunkInTheMiddleIsNotTheEnd)
{
    RecordingDelegate delegate;
    std::vector<uint8_t> seen;
    delegate.onBody = [&](std::vector<uint8_t> &body) {
        seen = body;
        return false;
    };
    CryptoReplaceResponseFilter filter(&delegate, nullptr, nullptr, nullptr, nullptr);
    std::vector<uint8_t> whole;
    // The seeds continue from chunk to chunk, so the whole is one pattern of 237 bytes. The second
    // chunk, with 30 bytes, is shorter than the output space of 100 and yet more follows. The
    // output then takes three calls: 100, 100 and 37.
    std::vector<std::vector<uint8_t>> chunks = {bytes(100, 0), bytes(30, 100), bytes(100, 130), bytes(7, 230)};
    for (const auto &c : chunks)
        whole.insert(whole.end(), c.begin(), c.end());
    FilterRun run = feed(filter, chunks, 100);
    EXPECT_EQ(seen, whole);
    EXPECT_EQ(delegate.events.count("resourceResponse"), 1);
    EXPECT_EQ(run.out, whole);
}

// A body a page's script hands over whole: the delegate sees it once, empty or longer than one
// output, and its replacement comes back whole.
TEST(CryptoReplaceResponseFilter, WholeBodyGoesThroughOnce)
{
    // Size 0 makes no input call at all, and the delegate must still be asked. 70000 is more than
    // the 65536 bytes FilterWhole takes out in one call.
    for (size_t size : {size_t(0), size_t(70000)}) {
        RecordingDelegate delegate;
        std::vector<uint8_t> seen;
        delegate.onBody = [&](std::vector<uint8_t> &body) {
            seen = body;
            // Needs four output calls, three of 65536 bytes and a last one of 3392.
            body = bytes(200000, 5);
            return false;
        };
        CryptoReplaceResponseFilter filter(&delegate, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(filter.FilterWhole(bytes(size, 1)), bytes(200000, 5));
        EXPECT_EQ(seen, bytes(size, 1));
        EXPECT_EQ(delegate.events.count("resourceResponse"), 1);
    }
}

// The first three rows apply. Each later row changes one condition of the first: the method, its
// case, the resource type, the mark or the crypto switch, so each condition is shown to be enough
// for a refusal.
TEST(CryptoReplaceResponseFilter, InstalledOnlyForMarkedBodyRequests)
{
    const struct {
        bool crypto;
        const char *method;
        vennic::ResourceType type;
        bool marked;
        bool applies;
    } cases[] = {
        {true, "POST", vennic::RT_XHR, true, true},
        {true, "PUT", vennic::RT_MAIN_FRAME, true, true},
        {true, "DELETE", vennic::RT_SUB_FRAME, true, true},
        {true, "GET", vennic::RT_XHR, true, false},
        {true, "post", vennic::RT_XHR, true, false},
        {true, "POST", vennic::RT_IMAGE, true, false},
        {true, "POST", vennic::RT_XHR, false, false},
        {false, "POST", vennic::RT_XHR, true, false},
    };
    for (const auto &c : cases) {
        auto request = Request::Create();
        request->SetMethod(c.method);
        request->SetResourceType(c.type);
        // The value is empty on purpose, as only the name of the header counts.
        if (c.marked)
            request->SetHeaderMap(HeaderMap{{"usesecbody", ""}});
        EXPECT_EQ(CryptoReplaceResponseFilter::Applies(c.crypto, request), c.applies)
            << c.method << " " << c.type << " " << c.marked << " " << c.crypto;
    }
}

}  // namespace
