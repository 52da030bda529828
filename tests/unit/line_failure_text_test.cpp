// The serial line's errors in Polish words outside the error box: what
// failed, on which port, why, for each kind of failure and errno.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/line_failure_text.h"

namespace kalorvis {
namespace {

// One error as ComError carries it, with the whole Polish text expected for it. The text joins
// three parts: the failed action, which follows the message, then the port, then the reason, which
// follows the code.
struct LineCase {
    const char* message;  // the component's fixed message
    int code;
    const char* device;  // the opening's device, or "" for an open line's error
    const char* text;
};

TEST(LineFailureText, SaysWhatFailedOnWhichPortAndWhyInPolish) {
    // EBUSY and EAGAIN share one reason, and EACCES reads the same whether opening or writing
    // failed. The last row's 9999 has no wording of its own, so the number itself is shown.
    const LineCase cases[] = {
        {com_message::kOpen, ENOENT, "/dev/ttyUSB0",
         "nie udało się otworzyć portu /dev/ttyUSB0: nie ma takiego urządzenia"},
        {com_message::kOpen, EACCES, "/dev/ttyS0",
         "nie udało się otworzyć portu /dev/ttyS0: brak uprawnień do urządzenia"},
        {com_message::kOpen, EBUSY, "/dev/ttyUSB0",
         "nie udało się otworzyć portu /dev/ttyUSB0: urządzenie jest zajęte przez inny program"},
        {com_message::kOpen, EAGAIN, "/dev/ttyUSB0",
         "nie udało się otworzyć portu /dev/ttyUSB0: urządzenie jest zajęte przez inny program"},
        {com_message::kOpen, ENOTTY, "/tmp/plik",
         "nie udało się otworzyć portu /tmp/plik: to nie jest port szeregowy"},
        {com_message::kSetCommState, EINVAL, "/dev/ttyS1",
         "nie udało się ustawić parametrów portu /dev/ttyS1: urządzenie nie przyjmuje ustawień "
         "portu szeregowego"},
        {com_message::kSetupComm, EMFILE, "/dev/ttyS1",
         "nie udało się przygotować portu /dev/ttyS1: program ma otwartych za dużo plików"},
        {com_message::kRead, EIO, "",
         "nie udało się odczytać danych z portu /dev/pts/3: błąd wejścia-wyjścia urządzenia "
         "(odłączony adapter albo port bez układu UART?)"},
        {com_message::kRead, ENXIO, "",
         "nie udało się odczytać danych z portu /dev/pts/3: urządzenia nie ma (odłączony "
         "adapter?)"},
        {com_message::kWrite, EACCES, "",
         "nie udało się wysłać danych przez port /dev/pts/3: brak uprawnień do urządzenia"},
        {com_message::kWrite, ETIMEDOUT, "",
         "nie udało się wysłać danych przez port /dev/pts/3: urządzenie nie przyjęło danych w "
         "wyznaczonym czasie"},
        {com_message::kWrite, EBADF, "",
         "nie udało się wysłać danych przez port /dev/pts/3: port jest zamknięty"},
        {com_message::kPurge, 9999, "",
         "nie udało się opróżnić buforów portu /dev/pts/3: błąd systemu nr 9999"},
    };
    for (const LineCase& c : cases) {
        const ComError error(c.message, c.code, c.device);
        // The second argument is the port to name when the error carries no device: rows with an
        // empty device show /dev/pts/3, while the others keep their own, such as /dev/ttyUSB0.
        EXPECT_EQ(lineFailureText(error, "/dev/pts/3"), c.text) << error.what();
        // No word of the component's English text reaches it.
        EXPECT_EQ(lineFailureText(error, "/dev/pts/3").find("win error"), std::string::npos);
    }
}

TEST(LineFailureText, AsASentenceAndForTheUsersOwnTerminal) {
    // The sentence form is the same text with a capital first letter and a full stop. This error
    // is built without a device, so the port comes from the second argument.
    EXPECT_EQ(lineFailureSentence(ComError(com_message::kRead, EIO), "/dev/ttyUSB0"),
              "Nie udało się odczytać danych z portu /dev/ttyUSB0: błąd wejścia-wyjścia "
              "urządzenia (odłączony adapter albo port bez układu UART?).");
    // The cause outranks the code: ENOTTY alone reads "to nie jest port szeregowy", as in the
    // /tmp/plik row, but kControllingTerminal gets a reason of its own. The port may be left empty
    // because the error names /dev/tty itself.
    const ComError own(com_message::kOpen, ENOTTY, "/dev/tty",
                       ComError::Cause::kControllingTerminal);
    EXPECT_EQ(lineFailureText(own, {}),
              "nie udało się otworzyć portu /dev/tty: to terminal, z którego uruchomiono "
              "program, a nie port szeregowy");
}

}  // namespace
}  // namespace kalorvis
