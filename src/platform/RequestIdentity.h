// What every libcurl request of the process says it comes from (User-Agent) and the proxy it
// goes through. The programs set it once at start-up from the settings file's "UserAgent" and
// "Proxy" (the command line's --user-agent and --proxy stand in for them); until then, and for
// an empty value, the agent is kAgentName and no proxy is set, which leaves libcurl to its own
// handling of the proxy environment variables.
#pragma once

#include <string>

struct RequestIdentity {
    std::string userAgent;
    std::string proxy;  // "" = libcurl's own choice (http_proxy, https_proxy, no_proxy)
};

// The identity the next request uses.
RequestIdentity CurrentRequestIdentity();
// Replaces the identity for every later request; an empty agent means kAgentName.
void UseRequestIdentity(RequestIdentity identity);
// The settings file's "UserAgent" and "Proxy", as UseRequestIdentity takes them.
RequestIdentity ReadRequestIdentity();
