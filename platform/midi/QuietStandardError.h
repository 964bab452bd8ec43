#pragma once
// The ALSA and JACK libraries print their complaints on the standard error stream while a back
// end that cannot start is probed; probing stays quiet (its failure is an answer). While an
// object of this class lives, the standard error stream leads nowhere.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace cadenzo {

class TQuietStandardError {
public:
    TQuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~TQuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};

}  // namespace cadenzo
