#include "crawl/PageRecorder.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "crawl/ProjectRows.h"
#include "crawl/SelectionRules.h"
#include "crawl/SizeChecks.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"

namespace {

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

// Second pass, under the link frontier's lock: the look-ups and the insertions. An ID counter moves
// on only when its insert succeeded, so IDs stay gapless and row indexes valid.
class RowRecorder : public RuleTables {
  public:
    RowRecorder(RunContext& run, std::unordered_map<std::string, SizeVerdict> sizes)
        : m_run(run), m_project(run.project), m_sizes(std::move(sizes)) {}

    bool KnownFile(const std::string& url) override { return m_run.links.known.HasFile(url); }
    bool KnownLink(const std::string& url) override { return m_run.links.known.HasLink(url); }
    int CheckFileSize(const std::string& url) override {
        const auto found = m_sizes.find(url);
        return found != m_sizes.end()
                   ? found->second
                   : ::CheckFileSize(url, m_project, m_run.sizes, m_run.stop.Token());
    }
    void AddFileRow(const std::string& url) override {
        const int id = m_run.files.lastFileID.load() + 1;
        if (!RunWriteUnit(m_run.failure, [&] {
                InsertFileRow(m_run.ThisThreadsConnection(), m_project.title, url, id);
            }))
            return;
        m_run.files.lastFileID.store(id);
        m_run.links.known.AddFile(url);
        ++m_run.status.queued;
    }
    void AddLinkRow(const std::string& url, int depth, int row) override {
        LinkFrontier& links = m_run.links;
        const NewLinkRow link{url, row, links.count.load() + 1, depth + 1,
                              links.lastLinkID.load() + 1};
        if (!RunWriteUnit(m_run.failure, [&] {
                InsertLinkRow(m_run.ThisThreadsConnection(), m_project.title, link);
            }))
            return;
        links.lastLinkID.store(link.id);
        links.known.AddLink(url);
        ++links.count;
        ++m_run.status.queued;
    }
    bool Stopped() override { return m_run.StopRequested(); }

  private:
    RunContext& m_run;
    const ProjectRecord& m_project;
    std::unordered_map<std::string, SizeVerdict> m_sizes;
};

std::unordered_map<std::string, SizeVerdict> PlanSizes(RunContext& run,
                                                       const std::vector<RuleElement>& elements,
                                                       const RulePage& rules) {
    SizePlanner planner(run);
    ApplyPreparedRules(elements, rules, planner);
    const std::vector<SizeVerdict> verdicts =
        CheckFileSizes(planner.urls(), rules.project, run.sizes, run.stop.Token());
    std::unordered_map<std::string, SizeVerdict> sizes;
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        sizes.emplace(planner.urls()[i], verdicts[i]);
    return sizes;
}

}  // namespace

void RecordPage(RunContext& run, const WalkedPage& page, int depth, int row) {
    const ProjectRecord& project = run.project;
    const std::string_view text = UsesFilterText(project) ? std::string_view(page.text) : "";
    const RulePage rules = MakeRulePage(project, text, depth, row);
    const std::vector<RuleElement> elements = PrepareRuleElements(page.elements, rules);
    std::unordered_map<std::string, SizeVerdict> sizes;
    if (HasSizeLimits(project))
        sizes = PlanSizes(run, elements, rules);
    if (run.StopRequested())
        return;
    RowRecorder recorder(run, std::move(sizes));
    const std::lock_guard lock(run.links.mutex);
    ApplyPreparedRules(elements, rules, recorder);
}
