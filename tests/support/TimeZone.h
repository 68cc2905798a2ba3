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

}  // namespace velmora::test
