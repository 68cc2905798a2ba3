// Sets the local time zone of this process while the object lives.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velmora::test {

class TimeZone {
 public:
  // zone as the TZ variable takes it, e.g. "XST-5:30" for five and a half
  // hours east of Greenwich.
  explicit TimeZone(const char* zone) {
    if (const char* saved = std::getenv("TZ")) Saved = saved;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (Saved) ::setenv("TZ", Saved->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> Saved;
};

// The zones local times are tested in: on Greenwich, half an hour off a whole
// hour east of it, and far west of it.
struct ZoneCase {
  const char* Name;  // as the TZ variable takes it
  long Offset;       // seconds east of Greenwich
};
inline constexpr ZoneCase kZoneCases[] = {{"UTC0", 0}, {"XST-5:30", 5 * 3600 + 1800}, {"YST11", -11 * 3600}};

}  // namespace velmora::test
