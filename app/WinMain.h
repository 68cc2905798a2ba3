// The main program's entry.
#pragma once

// Sets the program folder, runs the main window in the framework's message
// loop and shows whatever failure ends the start or the run; returns 0
// always. The command line is not read.
int WinMain();
