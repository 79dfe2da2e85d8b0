/*
 * Tests prefixes and suffixes, splits text, converts between wide text and UTF-8 and does percent
 * coding, in free functions that keep no state between calls. The narrow and the wide splitter
 * share one template, so both treat empty pieces and empty separators alike. UTF-8 conversion goes
 * through QString, which keeps it independent of the C locale. Percent coding works byte by byte
 * and knows nothing of the text's encoding.
 */
#include "vennic/common/utils.h"

#include <QString>

namespace vennic {
namespace utils {
namespace {

// Each search starts behind the last separator found, so matches never overlap: "a::b:::c" at "::"
// gives "a", "b" and ":c".
template <class String>
std::vector<String> split(const String &text, const String &separator)
{
    // An empty separator would be found at start itself and never move it on, so the loop below
    // would not end.
    if (separator.empty())
        return {text};
    std::vector<String> pieces;
    typename String::size_type start = 0;
    for (;;) {
        const auto found = text.find(separator, start);
        if (found == String::npos) {
            // After a trailing separator start equals text.size(); substr accepts that and yields
            // the empty last piece.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

// Returns -1 for anything but a hex digit, which url_decode() relies on to leave a malformed
// escape alone.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Explicit ranges instead of isalnum(), whose answer can change with the locale.
bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool is_start_with(const std::string &text, const std::string &prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool is_end_with(const std::string &text, const std::string &suffix)
{
    // The size test has to come first: the subtraction is unsigned and would wrap for a suffix
    // longer than the text.
    return suffix.size() <= text.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_start_with_w(const std::wstring &text, const std::wstring &prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool is_end_with_w(const std::wstring &text, const std::wstring &suffix)
{
    return suffix.size() <= text.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string utf8_encode(const std::wstring &text)
{
    // Without a zero, find() gives npos and substr() takes the whole text.
    std::wstring upToZero = text.substr(0, text.find(L'\0'));
    for (wchar_t &c : upToZero) {
        const auto code = static_cast<unsigned long>(c);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            c = 0xFFFD;
    }
    const QByteArray utf8 = QString::fromStdWString(upToZero).toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::wstring utf8_decode(const std::string &text)
{
    const std::string upToZero = text.substr(0, text.find('\0'));
    return QString::fromUtf8(upToZero.data(), static_cast<int>(upToZero.size())).toStdWString();
}

std::vector<std::wstring> split_w(std::wstring text, std::wstring separator)
{
    return split(text, separator);
}

std::vector<std::string> split_a(std::string text, std::string separator)
{
    return split(text, separator);
}

std::string url_encode(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Unsigned, because a negative char would give c >> 4 a negative index into digits.
        const auto c = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(c)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

std::string url_decode(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            // For "%4A" this is (4 << 4) | 10 = 0x4A, the letter J. The bound i + 2 < size has
            // made sure that both digits exist.
            out += static_cast<char>((hexValue(text[i + 1]) << 4) | hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace utils
}  // namespace vennic
