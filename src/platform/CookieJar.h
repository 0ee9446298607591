// The cookies of one run: an in-memory jar that every transfer of the run (page loads, size
// checks, downloads, robots.txt) shares through a libcurl share handle of its own, optionally
// filled from a cookies.txt file (the Netscape format that browsers export) when the run
// starts. The jar is never written back to any file and goes with the run. While no jar is in
// use, no cookie is stored or sent.
#pragma once

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>

class CookieJar {
  public:
    // An empty jar; with a cookiesFile, its cookies are read into it. fileRead is false when
    // the file was given but could not be read (the jar is empty then).
    static std::shared_ptr<CookieJar> Open(const std::string& cookiesFile, bool& fileRead);
    CookieJar();  // an empty jar
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // The share of the run's transfers: the cookies, DNS answers and TLS sessions.
    CURLSH* share() const { return m_share; }

  private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data data, void* self);

    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    CURLSH* m_share;
};

// The jar that transfers started from now on use; null when none is in use.
std::shared_ptr<CookieJar> CookieJarInUse();

// Makes jar the one in use while it lives (a run's lifetime); a transfer keeps the jar it
// started with until it ends.
class UsedCookieJar {
  public:
    explicit UsedCookieJar(std::shared_ptr<CookieJar> jar);
    ~UsedCookieJar();
    UsedCookieJar(const UsedCookieJar&) = delete;
    UsedCookieJar& operator=(const UsedCookieJar&) = delete;

  private:
    std::shared_ptr<CookieJar> m_jar;
};
