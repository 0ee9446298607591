// The size checks of file candidates: one question per URL and run for its Content-Length,
// judged against the project's limits. The run's size answers keep every verdict, so a URL
// that many pages show is asked once, and a page that needs a URL another page is asking for
// waits for that answer. Several questions run at once, outside the crawlers' lock, so a slow
// server delays only the page that links to it.
//
// A question over http or https is a HEAD first: an answer 200 with a Content-Length gives
// the size, and its connection serves the next request. Otherwise (HEAD refused, no length,
// ftp) a GET is sent and cut after its headers, as a download would start. A HEAD that gets
// no answer at all (refused, timed out) ends the question: the size is unknown.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "crawl/CandidateChecks.h"
#include "store/ProjectRecord.h"

class HostLimiter;
class SizeAnswers;

// The verdicts for urls, in their order: answers the run has already are used, the others
// are asked for, up to kParallelSizeChecks at once. No network access when the project has
// no size limit. When stop is requested the requests still running are closed and the URLs
// not yet judged answer SIZE_UNKNOWN (and stay unasked in answers). Every request takes a
// place at its host in hosts first.
inline constexpr int kParallelSizeChecks = 8;
std::vector<SizeVerdict> CheckFileSizes(const std::vector<std::string>& urls,
                                        const ProjectRecord& project, SizeAnswers& answers,
                                        HostLimiter& hosts, std::stop_token stop);

// The same for one URL.
SizeVerdict CheckFileSize(const std::string& url, const ProjectRecord& project,
                          SizeAnswers& answers, HostLimiter& hosts, std::stop_token stop);
