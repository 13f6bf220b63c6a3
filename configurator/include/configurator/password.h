#pragma once
// The software-configuration password. The build holds only a slow salted hash of it
// (PBKDF2-HMAC-SHA256), so that one check takes about a tenth of a second.

// 1 when `testo` is the build's password (exactly seven characters), else 0.
int VerificaPassword(const char* testo);
