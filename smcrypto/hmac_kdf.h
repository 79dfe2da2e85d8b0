// HMAC-SM3 (RFC 2104, block size 64, output 32) and the SM3 key derivation of GB/T 32918.
#pragma once

// 0 after writing HMAC-SM3 of text under key to mac; -1 (nothing written) when key or mac is
// null, text_len is negative, or text is null with a positive text_len.
int tcm_hmac(const unsigned char *text, int text_len, const unsigned char *key, unsigned int key_len,
             unsigned char mac[32]);

// Writes out_len bytes: SM3(Z || counter) for a 32-bit big-endian counter from 1, concatenated
// and cut to out_len. 0 after writing; 0 and nothing written when out_len is 0; -1 when out is
// null, out_len is negative, z_len is negative, or z is null with a positive z_len.
int tcm_kdf(unsigned char *out, int out_len, const unsigned char *z, int z_len);
