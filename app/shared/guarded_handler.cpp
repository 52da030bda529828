#include "app/shared/guarded_handler.h"

#include <exception>

#include "app/shared/error_box.h"
#include "platform/com_error.h"
#include "platform/open_failure_text.h"
#include "platform/serial_port_list.h"

namespace kalorvis {

void runGuarded(ErrorBox& errorBox, const SerialPortList* serialPorts,
                const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ComError& error) {
        // A port that cannot be opened is explained on a second line.
        static const SystemSerialPorts systemPorts;
        showError(errorBox, lineError(error, serialPorts ? *serialPorts : systemPorts));
    } catch (const std::exception& error) {
        // A file that cannot be written or read says why on a second line.
        showError(errorBox, error);
    }
}

}  // namespace kalorvis
