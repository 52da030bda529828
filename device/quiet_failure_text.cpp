#include "device/quiet_failure_text.h"

namespace kalorvis {

std::string quietFailureText(QuietDownloadFailure why, const std::string& detail) {
    switch (why) {
        case QuietDownloadFailure::NoRecorder:
            return "rejestrator nie odpowiada";
        case QuietDownloadFailure::Stalled:
            return "rejestrator przestał przesyłać dane";
        case QuietDownloadFailure::LineError:
            break;
    }
    // The detail is the line's error in Polish words already.
    return detail.empty() ? "błąd łącza" : detail;
}

}  // namespace kalorvis
