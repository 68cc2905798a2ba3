// The system's administration tools, started through the shell, and the
// unhiding of the optional Windows components.
#pragma once

// Each starts its tool and returns whether the shell started it; nothing is
// waited for.
bool RunSfcScan();
bool RunMsconfig();
bool RunDefragmenter();
bool RunDiskManagement();
bool RunDxDiag();
bool RunLocalUsers();
bool RunNtBackup();
bool RunRegistryEditor();
bool RunWindowsUpdate();
bool RunServices();
bool RunGroupPolicy();
bool RunDeviceManager();

// Removes every "HIDE", in any letter case, from the Windows component list,
// keeping its encoding. False, with the list as it was, when anything fails.
bool ShowHiddenComponents();
