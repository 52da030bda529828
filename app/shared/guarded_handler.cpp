#include "app/shared/guarded_handler.h"

#include <exception>

#include "app/shared/error_box.h"
#include "platform/com_error.h"
#include "platform/open_failure_text.h"
#include "platform/serial_port_list.h"
#include "report/report_file.h"

namespace kalorvis {

void runGuarded(ErrorBox& errorBox, const SerialPortList* serialPorts,
                const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ComError& error) {
        static const SystemSerialPorts systemPorts;
        errorBox.show(lineErrorMessage(error, serialPorts ? *serialPorts : systemPorts));
    } catch (const ReportFileError& error) {
        errorBox.show(error.boxMessage());
    } catch (const std::exception& error) {
        errorBox.show(error.what());
    }
}

}  // namespace kalorvis
