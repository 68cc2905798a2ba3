// The launcher's entry.
#pragma once

// Runs the launcher until its form closes; every failure is shown in the
// standard error box. Returns 0.
int WinMain();
