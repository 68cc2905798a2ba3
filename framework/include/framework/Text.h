// The one place where the program's texts (code page 1251, in std::string)
// become Qt's strings and back. A character that code page 1251 lacks
// becomes "?".
#pragma once

#include <QString>

#include <string>

namespace framework {

QString ToQt(const std::string& ansi);
std::string FromQt(const QString& text);

}  // namespace framework
