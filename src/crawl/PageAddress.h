// The addresses of a page: the one it is loaded from (with the project's credentials, for the
// start URL's origin only) and the one its links are resolved against (never with credentials).
#pragma once

#include <string>
#include <string_view>

#include "store/ProjectRecord.h"

// The URL to load or size-check for a stored URL: the project's user name and password are
// inserted before the host when the URL has the start URL's scheme, host and port; other
// hosts, ports and schemes never get them.
std::string LoadUrlFor(std::string_view storedUrl, const ProjectRecord& project);

// The URL without any "user:password@" in its authority.
std::string WithoutUserInfo(std::string_view url);

// The address a loaded page's references resolve against: where the load ended (after
// redirects) without credentials; a local path becomes a file URL.
std::string WalkBaseFor(std::string_view storedUrl, std::string_view finalUrl);
