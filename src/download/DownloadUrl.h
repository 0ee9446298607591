// The URL a file is fetched from: the stored FileURL, with the project's user name and
// password before the host when the file has the start URL's origin (scheme, host and port).
// Credentials never travel to other hosts, ports or schemes.
#pragma once

#include <string>
#include <string_view>

std::string MakeDownloadUrl(std::string_view fileUrl, std::string_view startUrl,
                            std::string_view user, std::string_view password);
