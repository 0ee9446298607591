// Starting and stopping the run's download scheduler (one at a time).
#pragma once

// Creates the scheduler for g_CurrentProject on its own thread and starts it, with
// g_schedulerAlive set to 1 first. False when it cannot be created (or one still runs).
bool StartScheduler();
// Asks the scheduler's thread to quit, if it runs; does not wait.
void QuitScheduler();
// Deletes a scheduler whose thread has ended (g_schedulerAlive 0) and joins the download
// workers once they have ended; does nothing while the scheduler is alive.
void ReleaseScheduler();
// A worker has ended: the scheduler, if one runs, ticks at once.
void WakeScheduler();
