/*
 * Reads and writes the window's layout and the last project's title as an INI file through
 * QSettings. Reading falls back to empty parts, while writing replaces the whole content and
 * reports whether it succeeded.
 */
#include "app/WindowStateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kColumnsKey = QStringLiteral("window/columnWidths");
const QString kLastProjectKey = QStringLiteral("projects/last");

// One entry that is not a number discards the list: 80, x, 120 gives no widths at all, not 80 and
// 120 moved together.
QList<int> ReadWidths(const QVariant& value) {
    QList<int> widths;
    for (const QVariant& each : value.toList()) {
        bool number = false;
        const int width = each.toInt(&number);
        if (!number)
            return {};
        widths << width;
    }
    return widths;
}

}  // namespace

QString WindowStateFilePath() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is treated like an unset one, so the file's place never depends on the
    // working directory.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/fennwick/window-state.conf");
}

WindowState ReadWindowState(const QString& path) {
    WindowState state;
    if (!QFileInfo::exists(path))
        return state;
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return state;
    const QVariant geometry = file.value(kGeometryKey);
    // Only a real byte array is taken; a plain string under this key would otherwise be converted
    // and passed on as geometry.
    if (geometry.typeId() == QMetaType::QByteArray)
        state.layout.geometry = geometry.toByteArray();
    state.layout.columnWidths = ReadWidths(file.value(kColumnsKey));
    state.lastProject = file.value(kLastProjectKey).toString();
    return state;
}

bool WriteWindowState(const QString& path, const WindowState& state) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.clear();
    file.setValue(kGeometryKey, state.layout.geometry);
    QVariantList widths;
    for (const int width : state.layout.columnWidths)
        widths << width;
    file.setValue(kColumnsKey, widths);
    file.setValue(kLastProjectKey, state.lastProject);
    // Writes now, so that the status below covers the write itself.
    file.sync();
    return file.status() == QSettings::NoError;
}
