// What every libcurl transfer of the process shares: the global initialisation, one share
// object for DNS answers and TLS sessions, and a pool of idle multi handles whose connection
// caches carry keep-alive connections from one transfer to the next.
#pragma once

#include <curl/curl.h>

// Initialises libcurl once (thread-safe) and returns the process-wide share object.
CURLSH* CurlShare();

// A multi handle taken from the idle pool (or made new) for one transfer, returned on
// destruction. A multi handle is used by one thread at a time, so the connections in its
// cache are never touched by two threads at once.
class PooledMulti {
  public:
    PooledMulti();
    ~PooledMulti();
    PooledMulti(const PooledMulti&) = delete;
    PooledMulti& operator=(const PooledMulti&) = delete;

    CURLM* get() const { return m_multi; }

  private:
    CURLM* m_multi;
};
