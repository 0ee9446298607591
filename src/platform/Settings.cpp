#include "platform/Settings.h"

#include <QSettings>

#include <mutex>

namespace {

const QString kOrganisation = QStringLiteral("QJ fennwick");
const QString kApplication = QStringLiteral("QJ fennwick");

std::mutex g_overrideLock;
std::optional<std::string> g_overridePath;

QSettings OpenSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

}  // namespace

std::optional<std::string> ReadDataPath() {
    {
        std::lock_guard lock(g_overrideLock);
        if (g_overridePath)
            return g_overridePath;
    }
    const QSettings settings = OpenSettings();
    const QVariant value = settings.value(QStringLiteral("Settings/Path"));
    if (!value.isValid())
        return std::nullopt;
    const QString path = value.toString();
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::string DatabasePassword() {
    const QSettings settings = OpenSettings();
    return settings.value(QStringLiteral("Settings/DatabasePassword"), QStringLiteral("271543"))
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
