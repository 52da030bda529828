/*
 * Builds a Polish clause from three pieces: what the line was doing, the device, and why it
 * failed. The first is found by matching the error's text against a table of fixed messages, the
 * last from the error's cause or its errno. Both tables have a fallback, so an unknown error still
 * yields a complete clause. lineFailureSentence only changes the first letter and adds the full
 * stop.
 */
#include "platform/line_failure_text.h"

#include <cerrno>

namespace kalorvis {

namespace {

// What the line was doing, by the component's fixed message.
struct Operation {
    const char* message;
    const char* polish;  // followed by the port's name
};

// Each Polish text must read correctly with the port's name directly after it.
constexpr Operation kOperations[] = {
    {com_message::kOpen, "nie udało się otworzyć portu"},
    {com_message::kSetupComm, "nie udało się przygotować portu"},
    {com_message::kSetCommState, "nie udało się ustawić parametrów portu"},
    {com_message::kSetCommTimeouts, "nie udało się ustawić czasów oczekiwania portu"},
    {com_message::kWrite, "nie udało się wysłać danych przez port"},
    {com_message::kRead, "nie udało się odczytać danych z portu"},
    {com_message::kPurge, "nie udało się opróżnić buforów portu"},
};

// Why, by errno.
struct Reason {
    int code;
    const char* polish;
};

constexpr Reason kReasons[] = {
    {ENOENT, "nie ma takiego urządzenia"},
    {ENOTDIR, "nie ma takiego urządzenia"},
    {ENODEV, "urządzenia nie ma (odłączony adapter?)"},
    {ENXIO, "urządzenia nie ma (odłączony adapter?)"},
    {EACCES, "brak uprawnień do urządzenia"},
    {EPERM, "brak uprawnień do urządzenia"},
    {EBUSY, "urządzenie jest zajęte przez inny program"},
    {EAGAIN, "urządzenie jest zajęte przez inny program"},
    {EIO, "błąd wejścia-wyjścia urządzenia (odłączony adapter albo port bez układu UART?)"},
    {ENOTTY, "to nie jest port szeregowy"},
    {EISDIR, "to nie jest port szeregowy"},
    {EBADF, "port jest zamknięty"},
    {ETIMEDOUT, "urządzenie nie przyjęło danych w wyznaczonym czasie"},
    {EINVAL, "urządzenie nie przyjmuje ustawień portu szeregowego"},
    {EMFILE, "program ma otwartych za dużo plików"},
    {ENFILE, "system ma otwartych za dużo plików"},
};

// The fixed message must be followed by " (", so a message that merely begins like a longer one is
// not mistaken for it. A text without that bracket gets the general "błąd portu".
const char* operationText(const ComError& error) {
    const std::string_view text = error.what();
    for (const Operation& operation : kOperations) {
        const std::string_view message = operation.message;
        if (text.starts_with(message) && text.substr(message.size()).starts_with(" (")) {
            return operation.polish;
        }
    }
    return "błąd portu";
}

}  // namespace

std::string lineFailureReason(int errorCode) {
    for (const Reason& reason : kReasons) {
        if (reason.code == errorCode) return reason.polish;
    }
    return "błąd systemu nr " + std::to_string(errorCode);
}

std::string lineFailureText(const ComError& error, std::string_view port) {
    // The device named by the error wins over the caller's port. If both are empty, the clause
    // goes straight from the operation to the colon.
    const std::string_view device = error.devicePath().empty() ? port : error.devicePath();
    std::string text = operationText(error);
    if (!device.empty()) text.append(" ").append(device);
    // The cause is looked at before the errno, because the number alone would not tell the user
    // that this is the program's own terminal.
    const std::string reason = error.cause() == ComError::Cause::kControllingTerminal
                                   ? "to terminal, z którego uruchomiono program, a nie port "
                                     "szeregowy"
                                   : lineFailureReason(error.code());
    return text + ": " + reason;
}

std::string lineFailureSentence(const ComError& error, std::string_view port) {
    std::string text = lineFailureText(error, port);
    // Every clause starts with an ASCII letter.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text + ".";
}

}  // namespace kalorvis
