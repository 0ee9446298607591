#include "crawl/PageRecorder.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "crawl/KnownUrls.h"
#include "crawl/ProjectRows.h"
#include "crawl/SelectionRules.h"
#include "crawl/SizeChecks.h"
#include "store/DataUnit.h"
#include "store/RunState.h"

namespace {

// First pass: which new file candidates need a size check, each once, in document order.
class SizePlanner : public RuleTables {
  public:
    bool KnownFile(const std::string& url) override { return g_KnownUrls.HasFile(url); }
    bool KnownLink(const std::string& url) override { return g_KnownUrls.HasLink(url); }
    int CheckFileSize(const std::string& url) override {
        if (m_seen.insert(url).second)
            m_urls.push_back(url);
        return SIZE_WITHIN;
    }
    void AddFileRow(const std::string&) override {}
    void AddLinkRow(const std::string&, int, int) override {}
    bool Stopped() override { return g_stop.load() != 0; }

    const std::vector<std::string>& urls() const { return m_urls; }

  private:
    std::unordered_set<std::string> m_seen;
    std::vector<std::string> m_urls;
};

// Second pass, under g_linkTableMutex: the look-ups and the insertions. An ID counter moves on
// only when its insert succeeded, so IDs stay gapless and row indexes valid.
class RowRecorder : public RuleTables {
  public:
    RowRecorder(const ProjectRecord& project, std::unordered_map<std::string, SizeVerdict> sizes)
        : m_project(project), m_sizes(std::move(sizes)) {}

    bool KnownFile(const std::string& url) override { return g_KnownUrls.HasFile(url); }
    bool KnownLink(const std::string& url) override { return g_KnownUrls.HasLink(url); }
    int CheckFileSize(const std::string& url) override {
        const auto found = m_sizes.find(url);
        return found != m_sizes.end() ? found->second : ::CheckFileSize(url, m_project);
    }
    void AddFileRow(const std::string& url) override {
        const int id = g_lastFileID.load() + 1;
        if (!RunWriteUnit([&] { InsertFileRow(m_project.title, url, id); }))
            return;
        g_lastFileID.store(id);
        g_KnownUrls.AddFile(url);
        ++g_queued;
    }
    void AddLinkRow(const std::string& url, int depth, int row) override {
        const NewLinkRow link{url, row, g_linkCount.load() + 1, depth + 1, g_lastLinkID.load() + 1};
        if (!RunWriteUnit([&] { InsertLinkRow(m_project.title, link); }))
            return;
        g_lastLinkID.store(link.id);
        g_KnownUrls.AddLink(url);
        ++g_linkCount;
        ++g_queued;
    }
    bool Stopped() override { return g_stop.load() != 0; }

  private:
    const ProjectRecord& m_project;
    std::unordered_map<std::string, SizeVerdict> m_sizes;
};

std::unordered_map<std::string, SizeVerdict> PlanSizes(const WalkedPage& page,
                                                       const RulePage& rules) {
    SizePlanner planner;
    ApplyRules(page.elements, rules, planner);
    const std::vector<SizeVerdict> verdicts = CheckFileSizes(planner.urls(), rules.project, g_stop);
    std::unordered_map<std::string, SizeVerdict> sizes;
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        sizes.emplace(planner.urls()[i], verdicts[i]);
    return sizes;
}

}  // namespace

void RecordPage(const WalkedPage& page, const ProjectRecord& project, int depth, int row) {
    const std::string_view text = UsesFilterText(project) ? std::string_view(page.text) : "";
    const RulePage rules = MakeRulePage(project, text, depth, row);
    std::unordered_map<std::string, SizeVerdict> sizes;
    if (HasSizeLimits(project))
        sizes = PlanSizes(page, rules);
    if (g_stop.load() != 0)
        return;
    RowRecorder recorder(project, std::move(sizes));
    const std::lock_guard lock(g_linkTableMutex);
    ApplyRules(page.elements, rules, recorder);
}
