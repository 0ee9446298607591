// A waiting crawler learns from the link frontier whether a link may still be queued; the
// frontier's answer is the one a query for any "D" row of the link table gives, on the tables
// a run can leave (a link in work is "D" until its crawler writes its outcome).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawl/ProjectRows.h"
#include "platform/Database.h"
#include "run/LinkFrontier.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

constexpr char kTitle[] = "queue";

struct LinkState {
    const char* status;
    bool inWork = false;  // taken by a crawler that has not written its outcome
};

struct QueueCase {
    const char* name;
    std::vector<LinkState> rows;
    int position;  // the next row the crawlers examine
};

// The query the crawlers asked before: any row "Status LIKE 'D'".
bool AnyQueuedRow() {
    Statement select(TestDb(), "SELECT * FROM " + LinkTableName(kTitle) + " WHERE Status LIKE 'D'");
    return select.Step();
}

class QueuedLink : public testing::TestWithParam<QueueCase> {
  protected:
    TempDataDir m_dir;
};

TEST_P(QueuedLink, TheFrontierAgreesWithTheTable) {
    const QueueCase& queue = GetParam();
    m_dir.CreateTestProject(kTitle, "http://127.0.0.1:9/", m_dir.file("download"));
    TestDb().Exec("DELETE FROM " + LinkTableName(kTitle));
    LinkFrontier frontier;
    for (std::size_t i = 0; i < queue.rows.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        InsertLinkRow(TestDb(), kTitle,
                      NewLinkRow{"http://127.0.0.1:9/" + std::to_string(id), 0, id, 1, id});
        SetLinkStatus(TestDb(), kTitle, id - 1, queue.rows[i].status);
        frontier.inWork += queue.rows[i].inWork ? 1 : 0;
    }
    frontier.count = static_cast<int>(queue.rows.size());
    frontier.position = queue.position;
    EXPECT_EQ(frontier.AnyLinkQueued(), AnyQueuedRow());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, QueuedLink,
    testing::Values(
        QueueCase{"NewProject", {{"D"}}, 0}, QueueCase{"StartPageInWork", {{"D", true}}, 1},
        QueueCase{"StartPageOver", {{"O"}}, 1}, QueueCase{"StartPageFailed", {{"F"}}, 1},
        QueueCase{"RowsPastThePosition", {{"O"}, {"O"}, {"D"}, {"D"}}, 2},
        QueueCase{"PausedRunResumed", {{"O"}, {"F"}, {"D"}, {"O"}, {"D"}}, 2},
        QueueCase{"AllExamined", {{"O"}, {"F"}, {"O"}, {"O"}}, 4},
        QueueCase{"OnePageInWork", {{"O"}, {"D", true}, {"O"}, {"F"}}, 4},
        QueueCase{"SeveralInWork", {{"O"}, {"D", true}, {"D", true}, {"O"}, {"D", true}}, 5},
        QueueCase{"InWorkAndRowsAhead", {{"O"}, {"D", true}, {"D"}}, 2}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

}  // namespace
