// Text encryption: SM4-ECB with PKCS#7 padding, the cipher text written as upper-case hex.
#pragma once

#include <string>

// Upper-case hex of the SM4-ECB encryption of plain padded with PKCS#7 (always a positive
// multiple of 32 digits). The empty text when the key is null or, for the text-key form, not
// exactly 16 bytes long.
std::string SM4EncString(const unsigned char *key, const std::string &plain);
std::string SM4EncString(const std::string &key, const std::string &plain);

// Reverses SM4EncString; hex digits in either case, a character that is not a hex digit counts
// as 0. The plain text is cut at its first zero byte. The empty text when the cipher text is
// empty, not a multiple of 32 digits long, its last decrypted byte is 0 or above 16, or the key
// is refused as for SM4EncString.
std::string SM4DecString(const unsigned char *key, const std::string &cipherHex);
std::string SM4DecString(const std::string &key, const std::string &cipherHex);
