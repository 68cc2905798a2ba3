#include "support/TimeZone.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using velmora::test::TimeZone;

// The second of the clock that GetLocalTime reads: std::time may take a
// coarser clock, which can still show the second before it.
std::time_t Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// Whether the fields are those of the moment in a zone offsetSeconds east of
// Greenwich.
bool IsMoment(const SYSTEMTIME& t, std::time_t moment, long offsetSeconds) {
  const std::time_t shifted = moment + offsetSeconds;
  std::tm utc{};
  gmtime_r(&shifted, &utc);
  return t.wYear == utc.tm_year + 1900 && t.wMonth == utc.tm_mon + 1 && t.wDayOfWeek == utc.tm_wday &&
         t.wDay == utc.tm_mday && t.wHour == utc.tm_hour && t.wMinute == utc.tm_min && t.wSecond == utc.tm_sec;
}

TEST(GetLocalTime, GivesTheMomentInTheLocalZone) {
  for (const velmora::test::ZoneCase& zone : velmora::test::kZoneCases) {
    TimeZone timeZone(zone.Name);
    const std::time_t before = Now();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::time_t after = Now();
    EXPECT_TRUE(IsMoment(now, before, zone.Offset) || IsMoment(now, after, zone.Offset))
        << zone.Name << ": " << now.wYear << "-" << now.wMonth << "-" << now.wDay << " " << now.wHour << ":"
        << now.wMinute << ":" << now.wSecond;
    EXPECT_LT(now.wMilliseconds, 1000) << zone.Name;
  }
}

}  // namespace
