// Built without liblo, the programs cannot take part in a session: they run as on their own.

#include <cstdio>

#include "platform/session/SessionManagerClient.h"

namespace cadenzo {

std::unique_ptr<TSessionManagerClient> ConnectToSessionManager(const std::string&,
                                                               const TSessionIdentity&,
                                                               TSessionRequests) {
    std::fprintf(stderr, "NSM_URL is set, but this build cannot speak to a session manager\n");
    return nullptr;
}

}  // namespace cadenzo
