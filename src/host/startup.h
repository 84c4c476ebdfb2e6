#pragma once

// The deferred start-up and the orderly way out.
//
// The host's start commands only enable the main window's start-up timer; its tick runs the whole
// start-up: the loading notice, the instance and screen rules, the caption, the retry count and
// RunStartup. Each enabling gives one run.

// The tick of frmMain.Timer1.
void StartupTick();

// The second half of the start-up (data folder, upgrades, settings, the closed-system and date-format
// gates, rights, lists, the start-up selection, window state and showing the main window).
void RunStartup();

// Ends the add-in: the main window's exit button and closing events, the instance rule and the
// date-format gate. Every database operation closes what it opened, so nothing is left to close.
// The process ends through EndProcessAtOnce (host/cls_main.h); only a test's end hook lets it return.
void CloseDatabaseAndEnd();

// Wires the windows' hooks and makes the host's M_Execute and M_ExecAlert enable frmMain.Timer1
// (loading the window hidden).
void RegisterStartupHook();
