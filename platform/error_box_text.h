#pragma once

#include <string>

namespace kalorvis {

// The text the error box shows for an error message: a full stop is added
// when the message's last character sorts after "." (letters, digits);
// ")" sorts before it and gets none.
inline std::string errorBoxText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace kalorvis
