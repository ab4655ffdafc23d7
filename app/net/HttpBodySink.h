#pragma once

#include <QString>

#include <cstddef>

// Where a request of the HTTP kit puts the body as it arrives, instead of its memory buffer.
// Write runs on the request's worker thread; the kit aborts the transfer when it fails.
class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  virtual bool Write(const char* pData, size_t nSize) = 0;
};
