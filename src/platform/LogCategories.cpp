/*
 * Defines the one shared object behind each logging category the header declares.
 */
#include "platform/LogCategories.h"

// Logging rules match the quoted name; QtWarningMsg is the lowest level enabled without them.
Q_LOGGING_CATEGORY(lcPlatform, "fennwick.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "fennwick.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCrawl, "fennwick.crawl", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDownload, "fennwick.download", QtWarningMsg)
Q_LOGGING_CATEGORY(lcControl, "fennwick.control", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "fennwick.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCli, "fennwick.cli", QtWarningMsg)
