#include "ui/Icons.h"

#include <QString>

// Outside any namespace: the resource's init function is declared where this is called.
static void InitResources() {
    Q_INIT_RESOURCE(fennwick);
}

void LoadProgramResources() {
    static const bool loaded = (InitResources(), true);
    (void)loaded;
}

QIcon CommandIcon(const char* name) {
    LoadProgramResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon ProgramIcon() {
    LoadProgramResources();
    return QIcon(QStringLiteral(":/icons/fennwick.svg"));
}
