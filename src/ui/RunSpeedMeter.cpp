#include "ui/RunSpeedMeter.h"

#include <QLocale>

#include <cmath>

#include "run/RunStatus.h"
#include "run/SlotTable.h"

namespace {

using Seconds = std::chrono::duration<double>;

// The speed and the shrinking of the queue are taken over this long.
constexpr std::chrono::seconds kWindow{20};
// A time left is not guessed from less than this.
constexpr std::chrono::seconds kShortestEstimate{2};

// "512 bytes", "1.5 KB", "20.0 MB", "1.2 GB": units of 1024, as the sheet's sizes.
QString Size(double bytes) {
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(std::llround(bytes));
    int unit = 0;
    bytes /= 1024;
    while (bytes >= 1024 && unit < 3) {
        bytes /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QLocale().toString(bytes, 'f', 1),
                                       QLatin1String(units[unit]));
}

QString Duration(std::chrono::seconds left) {
    const long long total = left.count();
    const long long hours = total / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg((total / 60) % 60).arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2").arg(hours).arg(
        minutesAndSeconds.rightJustified(5, QLatin1Char('0')));
}

}  // namespace

RunSample SampleRun(const RunStatus& status, const SlotTable& slots) {
    RunSample sample;
    sample.bytes = status.bytesReceived.load(std::memory_order_relaxed);
    sample.queued = status.queued.load();
    sample.pagesInWork = status.pagesInWork.load();
    std::uint64_t left = 0;
    bool sized = true;
    for (std::size_t s = 0; s < MAX_SLOTS; ++s) {
        if (slots.result[s].load() != SLOT_RUNNING)
            continue;
        ++sample.slotsRunning;
        const SlotBytes bytes = slots.texts[s].Read().bytes;
        if (!bytes.shown || bytes.length == 0)
            sized = false;
        else if (bytes.length > bytes.total)
            left += bytes.length - bytes.total;
    }
    if (sized)
        sample.slotBytesLeft = left;
    return sample;
}

void RunSpeedMeter::Add(Clock::time_point at, const RunSample& sample) {
    // Fewer bytes than before: a new run counts from zero.
    if (!m_samples.empty() && sample.bytes < m_samples.back().run.bytes)
        m_samples.clear();
    m_samples.push_back({at, sample});
    while (m_samples.size() > 2 && at - m_samples[1].at >= kWindow)
        m_samples.pop_front();
}

RunSpeedMeter::Clock::duration RunSpeedMeter::Span() const {
    return m_samples.empty() ? Clock::duration{} : m_samples.back().at - m_samples.front().at;
}

std::optional<double> RunSpeedMeter::BytesPerSecond() const {
    if (Span() < std::chrono::seconds(1))
        return std::nullopt;
    const std::uint64_t first = m_samples.front().run.bytes;
    const std::uint64_t last = m_samples.back().run.bytes;
    const double bytes = last >= first ? static_cast<double>(last - first) : 0.0;
    return bytes / Seconds(Span()).count();
}

std::optional<std::chrono::seconds> RunSpeedMeter::TimeLeft() const {
    if (m_samples.empty() || Span() < kShortestEstimate)
        return std::nullopt;
    const RunSample& now = m_samples.back().run;
    if (now.queued <= 0)
        return std::nullopt;
    // Only the files in the slots are left, each of known size: their bytes decide.
    const std::optional<double> speed = BytesPerSecond();
    if (now.pagesInWork == 0 && now.slotsRunning >= now.queued && now.slotBytesLeft && speed &&
        *speed > 0) {
        return std::chrono::seconds(std::llround(static_cast<double>(*now.slotBytesLeft) / *speed));
    }
    // Otherwise the queue: found links and files go in as fast as others come out.
    const double shrunk = m_samples.front().run.queued - now.queued;
    if (shrunk <= 0)
        return std::nullopt;
    const double perSecond = shrunk / Seconds(Span()).count();
    return std::chrono::seconds(std::llround(now.queued / perSecond));
}

QString RunSpeedMeter::Text() const {
    if (m_samples.empty())
        return {};
    QString text =
        QStringLiteral("%1 so far").arg(Size(static_cast<double>(m_samples.back().run.bytes)));
    if (const std::optional<double> speed = BytesPerSecond())
        text += QStringLiteral(", %1/s").arg(Size(*speed));
    // Nothing queued, crawled or downloading: the run has nothing left to estimate.
    const RunSample& now = m_samples.back().run;
    if (now.queued <= 0 && now.pagesInWork == 0 && now.slotsRunning == 0)
        return text;
    const std::optional<std::chrono::seconds> left = TimeLeft();
    text += left ? QStringLiteral(", %1 left").arg(Duration(*left))
                 : QStringLiteral(", time left unknown");
    return text;
}
