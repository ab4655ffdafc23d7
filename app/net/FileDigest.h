#pragma once

#include <QString>

// The MD5 of LENGTH bytes at DATA as 32 lowercase hex digits; empty when it cannot be
// computed (a negative length, or no data for a non-zero length).
QString ComputeMd5Hex(const char* pData, qint64 nLength);
