/*
 * Adds credentials to a file's URL only when a user name or password exists and both URLs share an
 * origin.
 */
#include "download/DownloadUrl.h"

#include "platform/Url.h"

std::string MakeDownloadUrl(std::string_view fileUrl, std::string_view startUrl,
                            std::string_view user, std::string_view password) {
    if ((user.empty() && password.empty()) || !SameOrigin(fileUrl, startUrl)) {
        return std::string(fileUrl);
    }
    return InsertCredentials(fileUrl, user, password);
}
