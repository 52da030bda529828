#pragma once

#include <string>
#include <string_view>

#include "platform/com_error.h"

namespace kalorvis {

// An error of the serial line in Polish words, for every place outside the
// error box (which keeps the line's own texts): the archive window's status,
// a quiet download's failure, the command line. One clause, lower case and
// without a full stop, naming what failed on which port and why:
// "nie udało się odczytać danych z portu /dev/ttyUSB0: błąd wejścia-wyjścia
// urządzenia (odłączony adapter?)". port names the line where the error
// itself names no device (the errors of an open line).
std::string lineFailureText(const ComError& error, std::string_view port);

// The same as one sentence: capital letter and full stop.
std::string lineFailureSentence(const ComError& error, std::string_view port);

// Why, from the system's errno, in the words of a serial line ("brak
// uprawnień do urządzenia"); "błąd systemu nr N" for any other number.
std::string lineFailureReason(int errorCode);

}  // namespace kalorvis
