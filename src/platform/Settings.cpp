/*
 * Reads the program's values from the group "Settings" of a per-user store, opening a new
 * QSettings for each call, so no settings object is kept or shared. The state that lasts between
 * calls is the data path override, a string behind its own mutex. ReadDataPath looks at that
 * override first and goes to the store when none is set.
 */
#include "platform/Settings.h"

#include <QSettings>

#include <charconv>
#include <mutex>

#include "platform/DataPathExpansion.h"
#include "platform/LogCategories.h"

namespace {

const QString kOrganisation = QStringLiteral("QJ fennwick");
const QString kApplication = QStringLiteral("QJ fennwick");

std::mutex g_overrideLock;
std::optional<std::string> g_overridePath;

QSettings OpenSettings() {
    // QSettings can be neither copied nor moved; returning the temporary directly builds it in the
    // caller.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

}  // namespace

std::optional<std::string> ReadDataPath() {
    {
        // The lock covers the check and the copy, and is released before the settings are read. An
        // override is returned without ExpandDataPath, and one set to an empty string still
        // counts.
        std::lock_guard lock(g_overrideLock);
        if (g_overridePath)
            return g_overridePath;
    }
    const QSettings settings = OpenSettings();
    const QVariant value = settings.value(QStringLiteral("Settings/Path"));
    if (!value.isValid())
        return std::nullopt;
    const QString path = value.toString();
    // An empty "Path" is treated like a missing one.
    if (path.isEmpty())
        return std::nullopt;
    return ExpandDataPath(path.toStdString());
}

bool DataPathOverridden() {
    std::lock_guard lock(g_overrideLock);
    return g_overridePath.has_value();
}

std::string DatabasePassword() {
    const QSettings settings = OpenSettings();
    return settings.value(QStringLiteral("Settings/DatabasePassword"), QStringLiteral("271543"))
        .toString()
        .toStdString();
}

std::optional<int> ParseCrawlerCount(const std::string& text) {
    int count = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    // from_chars takes no leading blank or plus sign and stops at the first character that does
    // not fit: "8x" leaves stop short of end, and "99999999999" sets error.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    if (count < kMinCrawlerCount || count > kMaxCrawlerCount)
        return std::nullopt;
    return count;
}

int ReadCrawlerCount(int fallback) {
    const QSettings settings = OpenSettings();
    const QVariant value = settings.value(QStringLiteral("Settings/Crawlers"));
    if (!value.isValid())
        return fallback;
    const QString text = value.toString();
    // Trimmed first because ParseCrawlerCount refuses blanks: " 8 " gives 8, while "0", "65" and
    // "8 threads" end in the warning and the fallback.
    if (const std::optional<int> count = ParseCrawlerCount(text.trimmed().toStdString()))
        return *count;
    qCWarning(lcPlatform).noquote() << "Crawlers=" + text << "in" << settings.fileName()
                                    << "is not a number of 1 to 64; using" << fallback;
    return fallback;
}

std::string ReadSettingsText(const char* key) {
    const QSettings settings = OpenSettings();
    return settings.value(QStringLiteral("Settings/") + QString::fromUtf8(key))
        .toString()
        .toStdString();
}

std::string SettingsFileName() {
    return OpenSettings().fileName().toStdString();
}

void OverrideDataPath(const std::string& path) {
    std::lock_guard lock(g_overrideLock);
    g_overridePath = path;
}

void ClearDataPathOverride() {
    std::lock_guard lock(g_overrideLock);
    g_overridePath.reset();
}
