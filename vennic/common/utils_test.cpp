/*
 * Checks the text helpers with literal inputs and expected results, concentrating on the edges:
 * empty text, empty separators, embedded zeros, invalid sequences and cut-off escapes. Non-ASCII
 * bytes are written as hex escapes wherever the exact encoding matters. Some tests set the process
 * locale to show that the results do not depend on it.
 */
#include "vennic/common/utils.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace vennic::utils;

// An empty prefix or suffix matches, a longer one than the text does not, and case counts.
TEST(UtilsTest, PrefixAndSuffixTests)
{
    EXPECT_TRUE(is_start_with("name=value", "name"));
    EXPECT_TRUE(is_start_with("abc", ""));
    EXPECT_FALSE(is_start_with("ab", "abc"));
    EXPECT_FALSE(is_start_with("abc", "B"));
    EXPECT_TRUE(is_end_with("abc", "bc"));
    EXPECT_TRUE(is_end_with("abc", ""));
    EXPECT_FALSE(is_end_with("bc", "abc"));
    EXPECT_TRUE(is_end_with_w(L".js", L".js"));
    EXPECT_FALSE(is_end_with_w(L".js", L".JS"));
    EXPECT_TRUE(is_end_with_w(L"/dist/app.js", L".js"));
    EXPECT_FALSE(is_end_with_w(L"js", L".js"));
    EXPECT_TRUE(is_start_with_w(L"/halvor/dist/", L"/halvor"));
    EXPECT_FALSE(is_start_with_w(L"/h", L"/halvor"));
}

TEST(UtilsTest, Utf8ConversionKeepsShortTextsAndIgnoresTheLocale)
{
    // The C locale cannot convert non-ASCII text through wcstombs; the helpers must not care.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(utf8_encode(L""), "");
    EXPECT_EQ(utf8_encode(L"a"), "a");
    EXPECT_EQ(utf8_encode(L"ab"), "ab");
    EXPECT_EQ(utf8_encode(L"中"), "\xE4\xB8\xAD");
    EXPECT_EQ(utf8_encode(L"下载/文件.zip"), "\xE4\xB8\x8B\xE8\xBD\xBD/\xE6\x96\x87\xE4\xBB\xB6.zip");
    EXPECT_EQ(utf8_encode(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8_decode(""), L"");
    EXPECT_EQ(utf8_decode("a"), L"a");
    EXPECT_EQ(utf8_decode("ab"), L"ab");
    EXPECT_EQ(utf8_decode("\xE4\xB8\xAD"), L"中");
    EXPECT_EQ(utf8_decode("\xF0\x9F\x98\x80"), L"\U0001F600");
    // Mixes characters that take one, two, three and four bytes in UTF-8, so the round trip covers
    // each length.
    const std::wstring round = L"网银客户端 é ü \U0001F600";
    EXPECT_EQ(utf8_decode(utf8_encode(round)), round);
}

TEST(UtilsTest, Utf8ConversionStopsAtZeroAndReplacesWhatIsNotText)
{
    // The length is passed because construction from the pointer alone would already stop at the
    // zero, and the helper would not be tested.
    EXPECT_EQ(utf8_encode(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(utf8_decode(std::string("ab\0cd", 5)), L"ab");
    // The literal is in two parts because "b" would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(utf8_decode("a\xFF" "b"), L"a\uFFFDb");
    // 0x110000 is the first value past the Unicode range; 0xD800 in the next check is the first
    // surrogate.
    EXPECT_EQ(utf8_encode(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8_encode(std::wstring(L"a") + static_cast<wchar_t>(0xD800)), "a\xEF\xBF\xBD");
}

TEST(UtilsTest, SplitKeepsEmptyPieces)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(split_a("name=value", "="), (V{"name", "value"}));
    EXPECT_EQ(split_a("name", "="), (V{"name"}));
    EXPECT_EQ(split_a("a=b=c", "="), (V{"a", "b", "c"}));
    EXPECT_EQ(split_a("a==b", "="), (V{"a", "", "b"}));
    EXPECT_EQ(split_a("a=", "="), (V{"a", ""}));
    EXPECT_EQ(split_a("=a", "="), (V{"", "a"}));
    EXPECT_EQ(split_a("", "="), (V{""}));
    // Of the three colons the first two form the separator, and the third stays with the last
    // piece.
    EXPECT_EQ(split_a("a::b:::c", "::"), (V{"a", "b", ":c"}));
    using W = std::vector<std::wstring>;
    EXPECT_EQ(split_w(L"x.y.z", L"."), (W{L"x", L"y", L"z"}));
    EXPECT_EQ(split_w(L"", L"."), (W{L""}));
}

// An empty separator must return at all, and must return one piece even for empty text.
TEST(UtilsTest, SplitWithEmptySeparatorReturnsTheWholeText)
{
    EXPECT_EQ(split_a("a=b", ""), (std::vector<std::string>{"a=b"}));
    EXPECT_EQ(split_w(L"a=b", L""), (std::vector<std::wstring>{L"a=b"}));
    EXPECT_EQ(split_a("", ""), (std::vector<std::string>{""}));
}

TEST(UtilsTest, UrlEncodeEscapesAllButAsciiLettersAndDigits)
{
    EXPECT_EQ(url_encode("a b/c"), "a%20b%2Fc");
    // Even characters that URLs may carry unescaped, such as "-", "." and "~", are escaped.
    EXPECT_EQ(url_encode("A-Z"), "A%2DZ");
    EXPECT_EQ(url_encode("az09AZ"), "az09AZ");
    EXPECT_EQ(url_encode("._~"), "%2E%5F%7E");
    EXPECT_EQ(url_encode("\xE4\xB8\xAD"), "%E4%B8%AD");
    // Built with a length so that the zero byte is really part of the input.
    EXPECT_EQ(url_encode(std::string("\0", 1)), "%00");
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(url_encode("\xC3\xA9"), "%C3%A9");
    // The locale belongs to the whole process, so it is set back for whatever runs next.
    std::setlocale(LC_ALL, "C");
}

TEST(UtilsTest, UrlDecode)
{
    EXPECT_EQ(url_decode("a+b%41%2B"), "a bA+");
    EXPECT_EQ(url_decode("%4A"), "J");
    EXPECT_EQ(url_decode("%4a"), "J");
    EXPECT_EQ(url_decode("%a0"), "\xA0");
    EXPECT_EQ(url_decode("%E4%B8%AD"), "\xE4\xB8\xAD");
    EXPECT_EQ(url_decode("%e4%b8%ad"), "\xE4\xB8\xAD");
    EXPECT_EQ(url_decode("%00"), std::string("\0", 1));
    // Contains a plus and a bare percent sign: they are encoded as %2B and %25, so decoding does
    // not mistake them for a space or an escape.
    const std::string any = "a b/c-._~\xE4\xB8\xAD+%";
    EXPECT_EQ(url_decode(url_encode(any)), any);
}

TEST(UtilsTest, UrlDecodeNeverReadsPastTheEnd)
{
    EXPECT_EQ(url_decode("%"), "%");
    EXPECT_EQ(url_decode("abc%"), "abc%");
    // The percent sign is at index 3 of 5 characters, so 3 + 2 < 5 fails and the text is copied as
    // it stands.
    EXPECT_EQ(url_decode("abc%4"), "abc%4");
    EXPECT_EQ(url_decode("%zz"), "%zz");
    // Only the percent sign of the bad escape is copied before scanning goes on, so the valid %41
    // behind it is still decoded.
    EXPECT_EQ(url_decode("%4g%41"), "%4gA");
    EXPECT_EQ(url_decode("100%"), "100%");
}
