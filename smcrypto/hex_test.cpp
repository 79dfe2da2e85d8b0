/*
 * Checks the hex functions over all byte values and over a table of decoding calls with their edge
 * cases. The expected text comes from snprintf and the expected digit values from plain
 * arithmetic, so neither relies on the lookup tables being tested. Decoding buffers start as 0xEE,
 * which shows exactly which bytes a call wrote.
 */
#include "smcrypto/hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

TEST(Hex, Bytes2HexWritesUpperCaseHighNibbleFirst)
{
    const unsigned char two[] = {0x00, 0xAB};
    EXPECT_EQ(Bytes2Hex(two, 2), "00AB");

    unsigned char all[256];
    std::string expected;
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<unsigned char>(i);
        // Two digits and the terminator that snprintf adds.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", i);
        expected += digits;
    }
    EXPECT_EQ(Bytes2Hex(all, 256), expected);
}

TEST(Hex, Bytes2HexOfNothingIsEmpty)
{
    const unsigned char one[] = {0x12};
    EXPECT_EQ(Bytes2Hex(nullptr, 4), "");
    EXPECT_EQ(Bytes2Hex(one, 0), "");
    // A negative length has to be caught before it is converted to size_t, where it would become a
    // huge size.
    EXPECT_EQ(Bytes2Hex(one, -1), "");
}

TEST(Hex, HexChar2HalfByteReadsBothCasesAndZeroesTheRest)
{
    // Where char is signed, the cast below turns values from 128 up into negative characters, so
    // this also covers the conversion before the table lookup.
    for (int c = 0; c < 256; ++c) {
        int expected = 0;
        if (c >= '0' && c <= '9')
            expected = c - '0';
        else if (c >= 'a' && c <= 'f')
            expected = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            expected = c - 'A' + 10;
        EXPECT_EQ(HexChar2HalfByte(static_cast<char>(c)), expected) << "character " << c;
    }
}

TEST(Hex, Hex2BytesCases)
{
    struct Case
    {
        const char *hex;
        int capacity;
        // Tells the outcomes apart: unchanged after a decode or an ignored call, 0 after refused
        // text.
        int capacityAfter;
        std::vector<unsigned char> buffer; // 4 bytes after the call; 0xEE = untouched
    };
    const Case cases[] = {
        {"00ab", 2, 2, {0x00, 0xAB, 0xEE, 0xEE}},
        {"0aBc", 4, 4, {0x0A, 0xBC, 0xEE, 0xEE}},
        {"7F80ff01", 4, 4, {0x7F, 0x80, 0xFF, 0x01}},
        {"zz1g", 2, 2, {0x00, 0x10, 0xEE, 0xEE}},          // non-hex characters count as 0
        {"abc", 4, 0, {0xEE, 0xEE, 0xEE, 0xEE}},           // odd length
        {"", 4, 0, {0xEE, 0xEE, 0xEE, 0xEE}},              // empty
        {"0011223344", 4, 0, {0xEE, 0xEE, 0xEE, 0xEE}},    // longer than twice the capacity
        {"0011", 0, 0, {0xEE, 0xEE, 0xEE, 0xEE}},          // no capacity: nothing at all
        {"0011", -3, -3, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case &c : cases) {
        // The buffer has 4 bytes even where capacity is 2, so a write past the stated capacity
        // shows up as a changed 0xEE.
        std::vector<unsigned char> buffer(4, 0xEE);
        int capacity = c.capacity;
        Hex2Bytes(c.hex, buffer.data(), capacity);
        EXPECT_EQ(capacity, c.capacityAfter) << c.hex;
        EXPECT_EQ(buffer, c.buffer) << c.hex;
    }

    // A null output is ignored rather than refused, so capacity stays 4 instead of dropping to 0.
    int capacity = 4;
    Hex2Bytes("00ab", nullptr, capacity);
    EXPECT_EQ(capacity, 4);
}
