// Hex text forms of byte strings: written in upper case, read in either case.
#pragma once

#include <string>

// 2 * length upper-case hex digits, high nibble first; empty for a null pointer or length <= 0.
std::string Bytes2Hex(const unsigned char *bytes, int length);

// 0-9 for '0'-'9', 10-15 for 'a'-'f' and 'A'-'F', 0 for any other character.
unsigned char HexChar2HalfByte(char c);

// Decodes hex into at most `capacity` bytes. Does nothing when out is null or capacity <= 0.
// When hex is empty, of odd length or longer than 2 * capacity, sets capacity to 0 and writes
// nothing; otherwise writes hex.size() / 2 bytes and leaves capacity as it was.
void Hex2Bytes(const std::string &hex, unsigned char *out, int &capacity);
