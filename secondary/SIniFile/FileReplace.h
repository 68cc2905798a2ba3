// Replacing a whole file so that it is never left half written.
#pragma once

#include <string>

// Writes bytes to a temporary file beside path (a Windows path) and puts it in
// place of path only when every byte reached the disk. False, with path as it
// was, when path exists but may not be written, or when anything fails.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);
