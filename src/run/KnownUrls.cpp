/*
 * Keeps the link and file URLs of a project in two in-memory sets, so that asking whether one is
 * known needs no query. Load fills both from the project's tables; after that callers add and
 * forget URLs themselves, and nothing here writes to the database. One mutex guards both sets.
 */
#include "run/KnownUrls.h"

#include "platform/Database.h"
#include "store/ProjectTables.h"

namespace {

UrlSet ReadColumn(Database& db, std::string_view quotedTable, std::string_view column) {
    // Both names go into the SQL text as they are, so the table name must arrive quoted.
    Statement select(db, "SELECT " + std::string(column) + " FROM " + std::string(quotedTable));
    UrlSet urls;
    while (select.Step())
        urls.Insert(select.ColumnText(0));
    return urls;
}

}  // namespace

void KnownUrls::Load(Database& db, std::string_view title) {
    // Clear takes the mutex itself, so it has to run before the lock below.
    Clear();
    auto links = ReadColumn(db, LinkTableName(title), "LinkURL");
    auto files = ReadColumn(db, FileTableName(title), "FileURL");
    // Locked only after both reads, so lookups don't wait for the queries. The new sets replace
    // whatever was added meanwhile.
    const std::lock_guard lock(m_mutex);
    m_links = std::move(links);
    m_files = std::move(files);
}

void KnownUrls::Clear() {
    const std::lock_guard lock(m_mutex);
    m_links.Clear();
    m_files.Clear();
}

bool KnownUrls::HasLink(const std::string& url) const {
    const std::lock_guard lock(m_mutex);
    return m_links.Contains(url);
}

bool KnownUrls::HasFile(const std::string& url) const {
    const std::lock_guard lock(m_mutex);
    return m_files.Contains(url);
}

void KnownUrls::AddLink(const std::string& url) {
    const std::lock_guard lock(m_mutex);
    m_links.Insert(url);
}

void KnownUrls::AddFile(const std::string& url) {
    const std::lock_guard lock(m_mutex);
    m_files.Insert(url);
}

void KnownUrls::ForgetLink(const std::string& url) {
    const std::lock_guard lock(m_mutex);
    m_links.Erase(url);
}

void KnownUrls::ForgetFile(const std::string& url) {
    const std::lock_guard lock(m_mutex);
    m_files.Erase(url);
}
