/*
 * Defines the program's shared atomic ListReceiver pointer.
 */
#include "download/ListReceiver.h"

// Starts null: load once, then test that copy.
std::atomic<ListReceiver*> g_hListWnd{nullptr};
