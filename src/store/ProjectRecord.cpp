/*
 * Defines two process-wide records, both starting from ProjectRecord's member defaults.
 */
#include "store/ProjectRecord.h"

ProjectRecord g_CurrentProject;
ProjectRecord g_DefaultSettings;
