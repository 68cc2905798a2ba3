/*
 * The program's entry point, which returns WinMain's result as its exit code.
 */
#include "WinMain.h"

int main() { return WinMain(); }
