// The size checks of file candidates: one request per URL for its Content-Length, judged
// against the project's limits. Several run at once, outside the crawlers' lock, so a slow
// server delays only the page that links to it.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "crawl/CandidateChecks.h"
#include "store/ProjectRecord.h"

// The verdict for one URL (no network access when the project has no size limit).
SizeVerdict CheckFileSize(const std::string& url, const ProjectRecord& project);

// The verdicts for urls, in their order, with up to kParallelSizeChecks requests at once.
// When stop is requested the requests still running are closed and the URLs not yet
// judged answer SIZE_UNKNOWN.
inline constexpr int kParallelSizeChecks = 8;
std::vector<SizeVerdict> CheckFileSizes(const std::vector<std::string>& urls,
                                        const ProjectRecord& project, std::stop_token stop);
