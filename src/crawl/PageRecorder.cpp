#include "crawl/PageRecorder.h"

#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "crawl/PageRows.h"
#include "crawl/SelectionRules.h"
#include "crawl/SizeChecks.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"

namespace {

// The rows of the tables as far as the run knows them already, and nothing else; the known
// URLs are held still while it lives.
class KnownRows : public RuleTables {
  public:
    explicit KnownRows(const RunContext& run) : m_known(run.links.known) {}

    bool KnownFile(const std::string& url) override { return m_known.HasFile(url); }
    bool KnownLink(const std::string& url) override { return m_known.HasLink(url); }
    int CheckFileSize(const std::string&) override { return SIZE_WITHIN; }
    void AddFileRow(const std::string&) override {}
    void AddLinkRow(const std::string&, int, int) override {}

  private:
    const KnownUrls::Reader m_known;
};

// First pass: which new file candidates need a size check, each once, in document order.
class SizePlanner : public RuleTables {
  public:
    explicit SizePlanner(const RunContext& run) : m_run(run) {}

    bool KnownFile(const std::string& url) override { return m_run.links.known.HasFile(url); }
    bool KnownLink(const std::string& url) override { return m_run.links.known.HasLink(url); }
    int CheckFileSize(const std::string& url) override {
        if (m_seen.insert(url).second)
            m_urls.push_back(url);
        return SIZE_WITHIN;
    }
    void AddFileRow(const std::string&) override {}
    void AddLinkRow(const std::string&, int, int) override {}
    bool Stopped() override { return m_run.StopRequested(); }

    const std::vector<std::string>& urls() const { return m_urls; }

  private:
    const RunContext& m_run;
    std::unordered_set<std::string> m_seen;
    std::vector<std::string> m_urls;
};

// Second pass, under the link frontier's lock: the look-ups, and the page's new rows in
// document order, held until they are written together. A URL the page holds twice is
// recorded once.
class RowRecorder : public RuleTables {
  public:
    RowRecorder(RunContext& run, std::unordered_map<std::string, SizeVerdict> sizes)
        : m_run(run), m_sizes(std::move(sizes)) {}

    bool KnownFile(const std::string& url) override {
        return m_rows.HasFile(url) || m_run.links.known.HasFile(url);
    }
    bool KnownLink(const std::string& url) override {
        return m_rows.HasLink(url) || m_run.links.known.HasLink(url);
    }
    int CheckFileSize(const std::string& url) override {
        const auto found = m_sizes.find(url);
        return found != m_sizes.end() ? found->second
                                      : ::CheckFileSize(url, m_run.project, m_run.sizes,
                                                        m_run.hosts, m_run.stop.Token());
    }
    void AddFileRow(const std::string& url) override { m_rows.AddFile(url); }
    void AddLinkRow(const std::string& url, int depth, int row) override {
        m_rows.AddLink(url, depth + 1, row);
    }
    // Each skipped file once per run: the frontier's lock is held.
    void SkipFile(const std::string& url, std::string_view reason) override {
        if (m_run.keepsReasons && m_run.links.skippedFiles.Insert(url))
            m_rows.AddSkipped(url, reason);
    }
    bool Stopped() override { return m_run.StopRequested(); }

    const PageRows& rows() const { return m_rows; }

  private:
    RunContext& m_run;
    std::unordered_map<std::string, SizeVerdict> m_sizes;
    PageRows m_rows;
};

// The run counts what the page's transaction committed, and only that: IDs and row indexes
// stay those of the table. Run in the order of the commits, so that the rows are counted (and
// the added links held) in the table's order; a page with new rows is counted under the link
// frontier's lock.
void CountCommitted(RunContext& run, const PageRows& page, const CommittedPage& committed,
                    RowNumbers from) {
    int queued = committed.walkedMarked ? -1 : 0;
    if (!page.empty()) {
        LinkFrontier& links = run.links;
        const std::lock_guard lock(links.mutex);
        RowNumbers next = from;
        for (std::size_t i = 0; i < page.rows().size(); ++i) {
            if (!committed.written[i])
                continue;
            const PendingRow& row = page.rows()[i];
            if (row.table == PendingRow::Table::Link) {
                ++next.lastLinkID;
                links.HoldAdded(next.linkCount++, row.url, row.depth);
            } else {
                ++next.lastFileID;
            }
            ++queued;
        }
        links.lastLinkID = next.lastLinkID;
        links.count = next.linkCount;
        run.files.lastFileID = next.lastFileID;
        if (next.lastFileID != from.lastFileID)
            run.WakeScheduler();  // the new files start now, not at the scheduler's next tick
    }
    run.status.queued += queued;
}

// The page's new URLs count as known from now on, though their rows are written later, so
// that no other page records them too. Under the link frontier's lock.
void ReserveUrls(RunContext& run, const PageRows& page) {
    for (const PendingRow& row : page.rows()) {
        if (row.table == PendingRow::Table::Link)
            run.links.known.AddLink(row.url);
        else
            run.links.known.AddFile(row.url);
    }
}

// The page's rows could not be written (which stops the run): its URLs are unknown again.
void ForgetUrls(RunContext& run, const PageRows& page) {
    const std::lock_guard lock(run.links.mutex);
    for (const PendingRow& row : page.rows()) {
        if (row.table == PendingRow::Table::Link)
            run.links.known.ForgetLink(row.url);
        else
            run.links.known.ForgetFile(row.url);
    }
}

std::unordered_map<std::string, SizeVerdict> PlanSizes(RunContext& run,
                                                       const std::vector<RuleElement>& elements,
                                                       const RulePage& rules) {
    SizePlanner planner(run);
    ApplyPreparedRules(elements, rules, planner);
    // A file that robots.txt disallows is never asked for: it is recorded, and the scheduler
    // ends it without a download.
    std::unordered_map<std::string, SizeVerdict> sizes;
    std::vector<std::string> asked;
    for (const std::string& url : planner.urls()) {
        if (run.robots.Allows(url))
            asked.push_back(url);
        else
            sizes.emplace(url, SIZE_WITHIN);
    }
    const std::vector<SizeVerdict> verdicts =
        CheckFileSizes(asked, rules.project, run.sizes, run.hosts, run.stop.Token());
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        sizes.emplace(asked[i], verdicts[i]);
    return sizes;
}

}  // namespace

void RecordPage(RunContext& run, WalkedPage page, int depth, int row,
                std::string_view pageFailure) {
    const ProjectRecord& project = run.project;
    const std::string_view text = UsesFilterText(project) ? std::string_view(page.text) : "";
    const RulePage rules = MakeRulePage(project, text, depth, row);
    std::vector<RuleElement> elements = PrepareRuleElements(std::move(page.elements), rules);
    {
        KnownRows known(run);
        DropKnownElements(elements, rules, known);
    }
    std::unordered_map<std::string, SizeVerdict> sizes;
    if (HasSizeLimits(project))
        sizes = PlanSizes(run, elements, rules);
    if (run.StopRequested())
        return;
    RowRecorder recorder(run, std::move(sizes));
    {
        const std::lock_guard lock(run.links.mutex);
        ApplyPreparedRules(elements, rules, recorder);
        ReserveUrls(run, recorder.rows());
    }
    // A stop during the walk keeps what was recorded and leaves the link queued: the next run
    // walks the page again.
    std::optional<int> walked;
    if (!run.StopRequested())
        walked = row;
    if (!walked && recorder.rows().empty() && recorder.rows().skipped().empty())
        return;
    // The rows are numbered in the page's transaction, after the rows committed before it, and
    // counted in the order of the commits; the frontier is not held meanwhile.
    const PageReasons reasons{run.keepsReasons, pageFailure};
    RowNumbers from;
    CommittedPage committed;
    const bool written = RunWriteUnit(run.failure, [&] {
        run.store.Write(
            [&](Database& db) {
                if (!recorder.rows().empty())
                    from = TableNumbers(db, project.title);
                committed =
                    CommitPageRows(db, project.title, recorder.rows(), from, walked, reasons);
            },
            [&] { CountCommitted(run, recorder.rows(), committed, from); });
    });
    if (!written)
        ForgetUrls(run, recorder.rows());
}
