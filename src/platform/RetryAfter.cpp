/*
 * Turns a Retry-After value into a wait and decides whether that wait is worth making.
 * SlowDownWait filters by status and length and leaves the reading to RetryAfterDelay, which tries
 * a plain count of seconds first and an HTTP date second. Each date form has its own reader that
 * walks the text with a Cursor and only checks the shape; TimeOf then checks the ranges and makes
 * the time point. Failure at any stage is nullopt, which is different from a wait of zero. The
 * current time is passed in, so no function here reads a clock.
 */
#include "platform/RetryAfter.h"

#include <array>
#include <cstdint>
#include <limits>

namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the text from left to right, each step consuming what it matched.
class Cursor {
  public:
    // The cursor holds a view, so the text must outlive it. A reader that fails midway leaves its
    // cursor advanced, which is why each date form starts with a cursor of its own.
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_text.empty(); }
    bool Skip(std::string_view literal) {
        if (!m_text.starts_with(literal))
            return false;
        m_text.remove_prefix(literal.size());
        return true;
    }
    // Exactly count digits.
    std::optional<int> Digits(int count) {
        // Checked before the loop, which indexes count bytes without looking at the size again.
        if (m_text.size() < static_cast<std::size_t>(count))
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!IsDigit(m_text[i]))
                return std::nullopt;
            value = value * 10 + (m_text[i] - '0');
        }
        // Consumed only once all digits have matched, so a failed call leaves the text where it
        // was.
        m_text.remove_prefix(count);
        return value;
    }
    // One of names; its index.
    template <std::size_t N>
    std::optional<int> OneOf(const std::array<std::string_view, N>& names) {
        // The first name that matches wins, so no name in a list may be the start of a later one.
        // The three lists below keep to that.
        for (std::size_t i = 0; i < N; ++i)
            if (Skip(names[i]))
                return static_cast<int>(i);
        return std::nullopt;
    }

  private:
    std::string_view m_text;
};

constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct DateParts {
    int year = 0;
    int month = 0;  // 0..11
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "hh:mm:ss"
bool ReadTime(Cursor& cursor, DateParts& parts) {
    const auto hour = cursor.Digits(2);
    if (!hour || !cursor.Skip(":"))
        return false;
    const auto minute = cursor.Digits(2);
    if (!minute || !cursor.Skip(":"))
        return false;
    const auto second = cursor.Digits(2);
    if (!second)
        return false;
    // The parts are stored unchecked: "99:99:99" passes here and is turned down by TimeOf.
    parts.hour = *hour;
    parts.minute = *minute;
    parts.second = *second;
    return true;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<DateParts> ReadImfDate(std::string_view text) {
    Cursor cursor(text);
    DateParts parts;
    // The weekday must be a known name, but its index is dropped and not compared with the date.
    if (!cursor.OneOf(kDays) || !cursor.Skip(", "))
        return std::nullopt;
    const auto day = cursor.Digits(2);
    if (!day || !cursor.Skip(" "))
        return std::nullopt;
    const auto month = cursor.OneOf(kMonths);
    if (!month || !cursor.Skip(" "))
        return std::nullopt;
    const auto year = cursor.Digits(4);
    // AtEnd makes trailing text a failure, so "... GMT+1" is not read as GMT.
    if (!year || !cursor.Skip(" ") || !ReadTime(cursor, parts) || !cursor.Skip(" GMT") ||
        !cursor.AtEnd())
        return std::nullopt;
    parts.year = *year;
    parts.month = *month;
    parts.day = *day;
    return parts;
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year below 70 is in this century.
std::optional<DateParts> ReadRfc850Date(std::string_view text) {
    Cursor cursor(text);
    DateParts parts;
    if (!cursor.OneOf(kLongDays) || !cursor.Skip(", "))
        return std::nullopt;
    const auto day = cursor.Digits(2);
    if (!day || !cursor.Skip("-"))
        return std::nullopt;
    const auto month = cursor.OneOf(kMonths);
    if (!month || !cursor.Skip("-"))
        return std::nullopt;
    const auto year = cursor.Digits(2);
    if (!year || !cursor.Skip(" ") || !ReadTime(cursor, parts) || !cursor.Skip(" GMT") ||
        !cursor.AtEnd())
        return std::nullopt;
    // 94 becomes 1994, 69 becomes 2069 and 70 becomes 1970.
    parts.year = *year < 70 ? 2000 + *year : 1900 + *year;
    parts.month = *month;
    parts.day = *day;
    return parts;
}

// "Sun Nov  6 08:49:37 1994" (the day padded with a space) or "Sun Nov 16 08:49:37 1994"
std::optional<DateParts> ReadAsctimeDate(std::string_view text) {
    Cursor cursor(text);
    DateParts parts;
    if (!cursor.OneOf(kDays) || !cursor.Skip(" "))
        return std::nullopt;
    const auto month = cursor.OneOf(kMonths);
    if (!month || !cursor.Skip(" "))
        return std::nullopt;
    // The separator after the month is already consumed, so another space here is the padding of a
    // one-digit day. "Nov  6" takes one digit and "Nov 16" two; "Nov 6" with a single space fails,
    // because two digits are then expected.
    std::optional<int> day;
    if (cursor.Skip(" "))
        day = cursor.Digits(1);
    else
        day = cursor.Digits(2);
    if (!day || !cursor.Skip(" ") || !ReadTime(cursor, parts) || !cursor.Skip(" "))
        return std::nullopt;
    const auto year = cursor.Digits(4);
    if (!year || !cursor.AtEnd())
        return std::nullopt;
    parts.year = *year;
    parts.month = *month;
    parts.day = *day;
    return parts;
}

// Turns the parts into a UTC time point, or nullopt when they name no real date or time.
std::optional<system_clock::time_point> TimeOf(const DateParts& parts) {
    using namespace std::chrono;
    // Months are counted from 0 in DateParts and from 1 in chrono, hence the + 1.
    const year_month_day date{year{parts.year}, month{static_cast<unsigned>(parts.month + 1)},
                              day{static_cast<unsigned>(parts.day)}};
    // ok() turns down days such as 31 February. Second 60 is let through for leap seconds and
    // simply carries over: 23:59:60 becomes 00:00:00 of the next day.
    if (!date.ok() || parts.hour > 23 || parts.minute > 59 || parts.second > 60)
        return std::nullopt;
    return sys_days{date} + hours{parts.hour} + minutes{parts.minute} + seconds{parts.second};
}

// The forms cannot be confused: after the weekday, the first has a comma behind a short name, the
// second a comma behind a long name, the third a space. The range check runs once, on the form
// that matched.
std::optional<system_clock::time_point> ReadHttpDate(std::string_view text) {
    std::optional<DateParts> parts = ReadImfDate(text);
    if (!parts)
        parts = ReadRfc850Date(text);
    if (!parts)
        parts = ReadAsctimeDate(text);
    return parts ? TimeOf(*parts) : std::nullopt;
}

// 1*DIGIT, saturating at the largest count.
std::optional<seconds> ReadDeltaSeconds(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        // Capping at every step keeps the next multiplication far inside 64 bits, however many
        // digits follow. "99999999999" stays at 2147483647 from its tenth digit on.
        value = std::min(kMost, value * 10 + (c - '0'));
    }
    return seconds{value};
}

}  // namespace

std::optional<seconds> RetryAfterDelay(std::string_view value, system_clock::time_point now) {
    const std::string_view text = Trimmed(value);
    // A count must be digits from end to end, so "120" ends here, while a date, "-5" or "120s"
    // falls through to the date readers.
    if (const std::optional<seconds> delta = ReadDeltaSeconds(text))
        return delta;
    const std::optional<system_clock::time_point> date = ReadHttpDate(text);
    if (!date)
        return std::nullopt;
    if (*date <= now)
        return seconds{0};
    // Rounded up, so that the wait does not end before the date: 1.2 seconds left gives 2.
    return std::chrono::ceil<seconds>(*date - now);
}

std::optional<seconds> SlowDownWait(int status, std::string_view retryAfter,
                                    system_clock::time_point now) {
    if (status != 429 && status != 503)
        return std::nullopt;
    const std::optional<seconds> delay = RetryAfterDelay(retryAfter, now);
    // The limit itself is still accepted: 300 seconds is waited for, 301 is not. A delay of zero
    // is returned as a value, so the answer still counts as a request to slow down.
    if (!delay || *delay > kLongestServerWait)
        return std::nullopt;
    return delay;
}
