#include "DefaultFiles.h"

#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// The optional components this machine offers, in the layout of a Windows
// component list: an entry's fourth field marks it hidden from the user.
const char* const kComponentList =
    "; Optional components of this machine\r\n"
    "[Version]\r\n"
    "Signature = \"$Windows NT$\"\r\n"
    "DriverVer=04/01/2003,5.1.2600.0\r\n"
    "\r\n"
    "[Components]\r\n"
    "Accessories=ocgen.dll,OcEntry,accessor.inf,,7\r\n"
    "Games=ocgen.dll,OcEntry,games.inf,,7\r\n"
    "Indexing=ocgen.dll,OcEntry,indexing.inf,HIDE,7\r\n"
    "MessageQueue=ocgen.dll,OcEntry,msgqueue.inf,Hide,7\r\n"
    "Networking=ocgen.dll,OcEntry,network.inf,,7\r\n"
    "PrintServices=ocgen.dll,OcEntry,printsvc.inf,hide,7\r\n"
    "UpdateAgent=ocgen.dll,OcEntry,updagent.inf,HIDE,7\r\n"
    "WebServer=ocgen.dll,OcEntry,websrv.inf,,7\r\n"
    "Messenger=ocgen.dll,OcEntry,messngr.inf,hIdE,7\r\n";

// Writes content to a file of the folder that is not there yet; the file
// appears whole or not at all.
bool WriteMissing(const fs::path& file, const std::string& content) {
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) return true;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return false;
  const fs::path temporary = file.string() + "." + std::to_string(::getpid()) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace

bool WriteDefaultWindowsFiles(const fs::path& windowsFolder) {
  return WriteMissing(windowsFolder / "inf" / "sysoc.inf", kComponentList);
}

}  // namespace platform
