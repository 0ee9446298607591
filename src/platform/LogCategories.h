// The program's logging categories, one per subsystem. Messages of level info and below are
// off unless the logging rules turn them on, e.g. QT_LOGGING_RULES="fennwick.*.info=true": a
// failure that the program handles (a data unit that gave up) is logged at info, so that the
// terminal of the command line shows what it showed before.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcCrawl)
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
Q_DECLARE_LOGGING_CATEGORY(lcControl)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcCli)
