#pragma once
// Small text helpers of the engine library: prefix and suffix tests, UTF-8 conversion of
// wide text, splitting at a separator and percent coding of narrow text.

#include <string>
#include <vector>

namespace vennic {
namespace utils {

bool is_start_with(const std::string &text, const std::string &prefix);
bool is_end_with(const std::string &text, const std::string &suffix);
bool is_start_with_w(const std::wstring &text, const std::wstring &prefix);
bool is_end_with_w(const std::wstring &text, const std::wstring &suffix);

// UTF-8, whatever the process locale. The result stops before the first zero character.
// A wide character that is no Unicode scalar value, and an invalid UTF-8 sequence,
// become U+FFFD.
std::string utf8_encode(const std::wstring &text);
std::wstring utf8_decode(const std::string &text);

// The stretches between separators, left to right without overlap, empty ones included:
// "a=b" -> {"a", "b"}, "a=" -> {"a", ""}, "" -> {""}. An empty separator gives the text
// as the one piece.
std::vector<std::wstring> split_w(std::wstring text, std::wstring separator);
std::vector<std::string> split_a(std::string text, std::string separator);

// Every byte except the ASCII letters and digits becomes "%" and two upper-case hex digits.
std::string url_encode(const std::string &text);
// "+" becomes a space, "%" with two hex digits (either case) the byte they name; a "%"
// without two hex digits after it stays as it is.
std::string url_decode(const std::string &text);

}  // namespace utils
}  // namespace vennic
