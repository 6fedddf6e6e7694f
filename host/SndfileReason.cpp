/*
 * Cuts one known prefix, then every trailing full stop or newline, from libsndfile's error text:
 * "System error : No such file." gives "No such file".
 */
#include "host/SndfileReason.h"

std::string sndfileReason(SNDFILE* file)
{
    std::string reason = sf_strerror(file);
    for (const char* prefix : {"System error : ", "Error : "}) {
        const std::string p = prefix;
        if (reason.compare(0, p.size(), p) == 0) {
            reason.erase(0, p.size());
            break;
        }
    }
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n'))
        reason.pop_back();
    return reason;
}
