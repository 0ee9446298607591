// A data unit that an error abandons says so in the log, under fennwick.store, with the
// database's words; the caller still only learns that it failed.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QMutex>
#include <QString>

#include <string>
#include <vector>

#include "store/DataUnit.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// Replaces Qt's message handler for the length of a test and checks which database errors reach
// the store's log category. The handler is a plain function without an object, so messages go into
// one static list behind one mutex, and Has searches that list under the same mutex. Each test
// starts the store first and the capture second, so the capture is cleared after the store is up
// and ends before the store goes.
struct LoggedMessage {
    std::string category;
    std::string text;
};

std::vector<LoggedMessage>& Logged() {
    static std::vector<LoggedMessage> messages;
    return messages;
}

QMutex& LoggedMutex() {
    static QMutex mutex;
    return mutex;
}

// Qt calls the handler on the thread that logs, hence the lock. Category and text are copied into
// strings of their own, and a null category is stored as an empty one, since a std::string cannot
// be built from a null pointer.
void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const QMutexLocker lock(&LoggedMutex());
    Logged().push_back(
        LoggedMessage{context.category != nullptr ? context.category : "", message.toStdString()});
}

// Captures what is logged while it lives, with the store's info messages turned on.
class LogCapture {
  public:
    LogCapture() : m_previous(qInstallMessageHandler(Record)) {
        Logged().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("fennwick.store.info=true"));
    }
    ~LogCapture() {
        // Filter rules and handler are global to the process, so both are put back for the tests
        // that follow.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The category must be equal, while the text need only contain the part, so a prefix or suffix
    // around the database's words does no harm.
    bool Has(const std::string& category, const std::string& part) const {
        const QMutexLocker lock(&LoggedMutex());
        for (const LoggedMessage& message : Logged()) {
            if (message.category == category && message.text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

  private:
    QtMessageHandler m_previous;
};

TEST(DataUnitLog, ADatabaseErrorThatAbandonsAUnitIsLoggedToTheStoreCategory) {
    TempDataDir dir;
    const LogCapture log;
    EXPECT_FALSE(DataUnit([] { TestDb().Exec("SELECT * FROM missing"); }));
    EXPECT_TRUE(log.Has("fennwick.store", "no such table: missing"));
}

TEST(DataUnitLog, AnEngineUnitsFailureIsLoggedAsWell) {
    TempDataDir dir;
    const LogCapture log;
    StoreFailureRecord record;
    // The error is thrown by hand, so the test needs no damaged database to get this text.
    EXPECT_FALSE(RunReadUnit(record, [] { throw DbError(1, "step: the table is damaged"); }));
    EXPECT_TRUE(log.Has("fennwick.store", "step: the table is damaged"));
    StoreFailureRecord::NoteSuccess();
}

TEST(DataUnitLog, AUnitThatRunsToItsEndLogsNothing) {
    TempDataDir dir;
    const LogCapture log;
    EXPECT_TRUE(DataUnit([] { TestDb().Exec("SELECT count(*) FROM quorvane"); }));
    // Only the store's category is asked about, so messages from Qt or other categories do not
    // fail the test.
    EXPECT_FALSE(log.Has("fennwick.store", ""));
}

}  // namespace
