#include "cli/ForegroundRun.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>

#include "cli/ExitCodes.h"
#include "cli/RunExit.h"
#include "cli/SignalEvents.h"
#include "cli/TerminalFrontEnd.h"
#include "control/FinishSummary.h"
#include "control/RunControl.h"
#include "control/Workspace.h"
#include "run/RunStatus.h"
#include "store/ProjectRecord.h"

namespace {

constexpr int kRefreshMs = 300;
constexpr int kBusyRetryMs = 20;

class ForegroundRun {
  public:
    ForegroundRun(Workspace& workspace, TerminalFrontEnd& frontEnd)
        : m_workspace(workspace), m_frontEnd(frontEnd), m_signals([this](int) { OnSignal(); }) {
        m_frontEnd.SetFinishHandler([this](const std::string& title) { OnFinished(title); });
        QObject::connect(&m_refresh, &QTimer::timeout, [this] {
            m_frontEnd.display().Refresh();
            // Run control has paused the run and shown why: the store failed it.
            if (StoppedByStoreFailure(m_workspace))
                End({RunEnd::StoreFailed, std::nullopt});
        });
        m_refresh.start(kRefreshMs);
    }

    ~ForegroundRun() { m_frontEnd.SetFinishHandler(nullptr); }

    int Run(const std::function<bool()>& start) {
        if (!start()) {
            m_frontEnd.display().Finish();
            return ExitStatusFor({RunEnd::NotStarted, std::nullopt});
        }
        if (!m_result)
            m_loop.exec();
        m_frontEnd.display().Finish();
        return m_result.value_or(EXIT_FAILED);
    }

  private:
    void End(const RunOutcome& outcome) {
        if (m_result)
            return;
        m_result = ExitStatusFor(outcome);
        m_loop.quit();
    }

    // The counts follow "Accomplished!"; the done caption, which says whether the start page
    // failed, ends the log; failed rows make the status 3.
    void OnFinished(const std::string& title) {
        ProjectFinished(m_workspace);
        const std::optional<FinishSummary> summary = ReadFinishSummary(m_workspace.store(), title);
        if (summary) {
            m_frontEnd.display().PrintLine(FinishCounts(*summary), LineKind::Result);
        } else {
            m_frontEnd.display().PrintLine(
                "fennwick-cli: the outcome of the run cannot be read from the database",
                LineKind::Error);
        }
        m_frontEnd.SetCaption(FinishedCaption(title, summary));
        End({RunEnd::Finished, summary});
    }

    // Ctrl+C and SIGTERM pause the project exactly as Pause does. A project that has just
    // finished is not paused: its finish is on its way and ends the run as done.
    void OnSignal() {
        if (m_result || m_workspace.status().state == RUN_DONE)
            return;
        if (ControlBusy(m_workspace)) {
            QTimer::singleShot(kBusyRetryMs, &m_refresh, [this] { OnSignal(); });
            return;
        }
        if (m_workspace.status().state == RUN_RUNNING) {
            PauseProject(m_workspace, [this] { End({RunEnd::Interrupted, std::nullopt}); });
            return;
        }
        End({RunEnd::Interrupted, std::nullopt});
    }

    Workspace& m_workspace;
    TerminalFrontEnd& m_frontEnd;
    SignalEvents m_signals;
    QTimer m_refresh;
    QEventLoop m_loop;
    std::optional<int> m_result;
};

}  // namespace

int RunInForeground(Workspace& workspace, TerminalFrontEnd& frontEnd,
                    const std::function<bool()>& start) {
    ForegroundRun run(workspace, frontEnd);
    return run.Run(start);
}
