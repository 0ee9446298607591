// The URLs already in the running project's link and file tables, kept in memory so that the
// rules' known-link and known-file tests need no database look-up. Loaded when the crawlers
// start and kept in step with every row they insert; the tables' UNIQUE indexes stay the
// final word on duplicates. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "run/UrlSet.h"

class Database;

class KnownUrls {
  public:
    // Reads every LinkURL and FileURL of the project's tables on db. Throws DbError; the sets
    // are then left empty (the unique indexes still keep the tables free of duplicates).
    void Load(Database& db, std::string_view title);
    void Clear();

    // The sets held still for many look-ups under one lock (a whole page's), instead of a lock
    // per look-up that every crawler contends for.
    class Reader {
      public:
        explicit Reader(const KnownUrls& urls) : m_urls(urls), m_lock(urls.m_mutex) {}
        bool HasLink(const std::string& url) const { return m_urls.m_links.Contains(url); }
        bool HasFile(const std::string& url) const { return m_urls.m_files.Contains(url); }

      private:
        const KnownUrls& m_urls;
        std::unique_lock<std::mutex> m_lock;
    };

    bool HasLink(const std::string& url) const;
    bool HasFile(const std::string& url) const;
    void AddLink(const std::string& url);
    void AddFile(const std::string& url);
    void ForgetLink(const std::string& url);
    void ForgetFile(const std::string& url);

  private:
    mutable std::mutex m_mutex;
    UrlSet m_links;
    UrlSet m_files;
};
