// Starting and stopping the run's download scheduler (one at a time).
#pragma once

// Creates the scheduler for g_CurrentProject on its own thread and starts it, with
// g_bMonitorAlive set to 1 first. False when it cannot be created (or one still runs).
bool StartMonitor();
// Asks the scheduler's thread to quit, if it runs; does not wait.
void QuitMonitor();
// Deletes a scheduler whose thread has ended (g_bMonitorAlive 0) and joins the download
// workers once they have ended; does nothing while the scheduler is alive.
void ReleaseMonitor();
// A worker has ended: the scheduler, if one runs, ticks at once.
void WakeMonitor();
