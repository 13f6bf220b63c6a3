#pragma once
// The software-configuration password. The build holds only a salted SHA-256 hash of it.

// 1 when `testo` is the build's password (exactly seven characters), else 0.
int VerificaPassword(const char* testo);
