// Replacing a whole file so that it is never left half written.
#pragma once

#include <string>

// Writes bytes to a new temporary file beside path (a Windows path), under a
// name nobody can foresee, and puts it in place of path only when every byte
// was written. The temporary file is created afresh, never through anything
// already there under its name, and removed on failure. False, with path as it
// was, when path exists but may not be written, or when anything fails.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);
